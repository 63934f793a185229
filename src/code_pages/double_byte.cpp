#include "code_pages/double_byte.h"

#include <bit>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "code_pages/double_byte_kernels.h"
#include "code_pages/double_byte_table.h"
#include "code_pages/gb18030_rules.h"
#include "code_pages/kernel_target.h"

namespace code_pages {
namespace {

// Calls act with the rules of code_page (a value of their type).
template <typename Act>
decltype(auto) WithRules(DoubleByteCodePage code_page, Act&& act) {
  switch (code_page) {
    case DoubleByteCodePage::k932:
      return act(CodePage932{});
    case DoubleByteCodePage::k949:
      return act(CodePage949{});
    case DoubleByteCodePage::k950:
      return act(CodePage950{});
    case DoubleByteCodePage::kGb18030:
      return act(CodePageGb18030{});
    case DoubleByteCodePage::k936:
      break;
  }
  return act(CodePage936{});
}

template <typename CodePage, bool kFill>
std::size_t DecodeScalarWith(const unsigned char* in, std::size_t length, char16_t* out,
                             std::size_t capacity) {
  std::size_t i = 0;
  std::size_t written = 0;
  while (i < length) {
    if constexpr (kFill) {
      if (written == capacity) break;
    }
    const unsigned char byte = in[i];
    const bool lead = IsLead<CodePage>(byte);
    char16_t unit;
    if (lead && i + 1 < length && in[i + 1] != 0) {
      unit = CodePage::kFirstUnits[byte | in[i + 1] << 8];
      i += 2;
    } else {
      unit = lead ? CodePage::kDefault : CodePage::SingleByte(byte);
      i += 1;
    }
    if constexpr (kFill) out[written] = unit;
    ++written;
  }
  return written;
}

template <typename CodePage>
Replaced CountReplacedWith(const unsigned char* in, std::size_t length) {
  Replaced replaced;
  std::size_t i = 0;
  while (i < length) {
    const unsigned char byte = in[i];
    if (!IsLead<CodePage>(byte)) {
      ++i;
      continue;
    }
    if (i + 1 == length || in[i + 1] == 0) {
      ++replaced.units;
      ++i;
      continue;
    }
    const unsigned pair = byte << 8 | in[i + 1];
    bool unmapped = CodePage::kFirstUnits[byte | in[i + 1] << 8] == CodePage::kDefault;
    if constexpr (requires { CodePage::kPairOfTheDefault; }) {
      unmapped = unmapped && pair != CodePage::kPairOfTheDefault;
    }
    if (unmapped) {
      ++replaced.units;
      if (gb18030::IsDigit(in[i + 1]) && i + 3 < length && IsLead<CodePage>(in[i + 2]) &&
          gb18030::IsDigit(in[i + 3])) {
        ++replaced.four_byte_sequences;
        ++replaced.units;  // the second pair of the four bytes
        i += 2;
      }
    }
    i += 2;
  }
  return replaced;
}

// The first byte of the text's own default units (OwnDefaults).
template <typename CodePage>
constexpr unsigned char OwnByte() {
  if constexpr (requires { CodePage::kPairOfTheDefault; }) {
    return static_cast<unsigned char>(CodePage::kPairOfTheDefault >> 8);
  } else {
    static_assert(CodePage::kDefault == u'?');
    return '?';
  }
}

// Whether the lead byte at in[at] begins a pair: the bytes that are not lead
// bytes each end a unit (alone, or as a pair's second byte), so along the run of
// lead bytes after the last of them pairs begin at every second byte; and its
// next byte is there and not 00.
template <typename CodePage>
bool BeginsPair(const unsigned char* in, std::size_t length, std::size_t at) {
  std::size_t run = 1;
  while (run <= at && IsLead<CodePage>(in[at - run])) ++run;
  return run % 2 == 1 && at + 1 < length && in[at + 1] != 0;
}

// The default units that are the text's own: the bytes "?" that begin a unit
// (not the second byte of a pair, which is replaced), or in code page 932 the
// pairs 81 45. Looked for 16 bytes at a time.
template <typename CodePage>
std::size_t OwnDefaults(const unsigned char* in, std::size_t length) {
  constexpr bool kPair = requires { CodePage::kPairOfTheDefault; };
  if constexpr (!kPair && CodePage::kDefault != u'?') {
    return std::size_t{0};  // GB18030's pairs: no byte gives U+FFFD of its own
  } else {
    const auto own = [&](std::size_t at) -> bool {
      if constexpr (kPair) {
        return at + 1 < length && (in[at] << 8 | in[at + 1]) == CodePage::kPairOfTheDefault &&
               BeginsPair<CodePage>(in, length, at);
      } else {
        return in[at] == '?' && (at == 0 || !IsLead<CodePage>(in[at - 1]) ||
                                 !BeginsPair<CodePage>(in, length, at - 1));
      }
    };
    std::size_t count = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(static_cast<char>(OwnByte<CodePage>()));
    for (; i + 17 <= length; i += 16) {
      __m128i found =
          _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)), first);
      if constexpr (kPair) {
        const __m128i second = _mm_set1_epi8(static_cast<char>(CodePage::kPairOfTheDefault & 0xFF));
        found = _mm_and_si128(
            found,
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 1)), second));
      }
      for (unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(found)); bits != 0;
           bits &= bits - 1) {
        count += own(i + static_cast<unsigned>(std::countr_zero(bits)));
      }
    }
#endif
    for (; i < length; ++i) count += own(i);
    return count;
  }
}

// How many of units are unit: none, most often, found 32 at a time.
#if defined(__x86_64__)
std::size_t CountUnitAvx512(std::u16string_view units, char16_t unit);
#endif

std::size_t CountUnit(std::u16string_view units, char16_t unit) {
#if defined(__x86_64__)
  if (RunsAvx512()) return CountUnitAvx512(units, unit);
#endif
  std::size_t count = 0;
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi16(static_cast<short>(unit));
  for (; i + 32 <= units.size(); i += 32) {
    __m128i same[4];
    for (int part = 0; part < 4; ++part) {
      same[part] = _mm_cmpeq_epi16(
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(units.data() + i + 8 * part)), wanted);
    }
    const __m128i any =
        _mm_or_si128(_mm_or_si128(same[0], same[1]), _mm_or_si128(same[2], same[3]));
    if (_mm_movemask_epi8(any) == 0) continue;
    for (const __m128i& part : same) {
      count +=
          static_cast<std::size_t>(std::popcount(static_cast<unsigned>(_mm_movemask_epi8(part)))) /
          2;
    }
  }
#endif
  for (; i < units.size(); ++i) count += units[i] == unit;
  return count;
}

#if defined(__x86_64__)
QUILLMERE_TARGET_BEGIN("avx512f,avx512bw,popcnt")
QUILLMERE_UNDEFINED_REGISTERS_BEGIN

// CountUnit with AVX-512: 32 units to a register, the last ones masked.
std::size_t CountUnitAvx512(std::u16string_view units, char16_t unit) {
  const __m512i wanted = _mm512_set1_epi16(static_cast<short>(unit));
  const char16_t* p = units.data();
  std::size_t left = units.size();
  std::size_t count = 0;
  for (; left >= 64; p += 64, left -= 64) {
    const __mmask32 low = _mm512_cmpeq_epi16_mask(_mm512_loadu_si512(p), wanted);
    const __mmask32 high = _mm512_cmpeq_epi16_mask(_mm512_loadu_si512(p + 32), wanted);
    if ((low | high) != 0) {
      count += static_cast<std::size_t>(_mm_popcnt_u32(low) + _mm_popcnt_u32(high));
    }
  }
  while (left > 0) {
    const std::size_t some = left < 32 ? left : 32;
    const __mmask32 in = some == 32 ? ~__mmask32{0} : (__mmask32{1} << some) - 1;
    count += static_cast<std::size_t>(
        _mm_popcnt_u32(_mm512_mask_cmpeq_epi16_mask(in, _mm512_maskz_loadu_epi16(in, p), wanted)));
    p += some;
    left -= some;
  }
  return count;
}

QUILLMERE_UNDEFINED_REGISTERS_END
QUILLMERE_TARGET_END
#endif

const unsigned char* Bytes(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

}  // namespace

std::size_t DecodeScalar(DoubleByteCodePage code_page, std::string_view text, char16_t* output,
                         std::size_t capacity) {
  return WithRules(code_page, [&](auto rules) -> std::size_t {
    using CodePage = decltype(rules);
    if (capacity == 0)
      return DecodeScalarWith<CodePage, false>(Bytes(text), text.size(), nullptr, 0);
    if (output == nullptr) return 0;
    return DecodeScalarWith<CodePage, true>(Bytes(text), text.size(), output, capacity);
  });
}

std::size_t Decode(DoubleByteCodePage code_page, std::string_view text, char16_t* output,
                   std::size_t capacity) {
  const kernels::Kernel& kernel = kernels::Chosen(code_page);
  if (capacity == 0) return kernel.count(Bytes(text), text.size());
  if (output == nullptr) return 0;
  return kernel.fill(Bytes(text), text.size(), output, capacity).written;
}

DecodeProgress DecodeSome(DoubleByteCodePage code_page, std::string_view text, char16_t* output,
                          std::size_t capacity) {
  if (capacity == 0 || output == nullptr) return {0, 0};
  return kernels::Chosen(code_page).fill(Bytes(text), text.size(), output, capacity);
}

// A byte that is not a lead byte ends a unit (it stands alone or ends a pair),
// so the lead bytes after the last such byte pair up from there.
std::size_t Decodable(DoubleByteCodePage code_page, std::string_view text) {
  return WithRules(code_page, [&](auto rules) -> std::size_t {
    using CodePage = decltype(rules);
#if QUILLMERE_KERNELS_X86
    const std::size_t run = kernels::LeadRunSse2<CodePage>(Bytes(text), text.size());
#else
    std::size_t run = 0;
    while (run < text.size() && IsLead<CodePage>(Bytes(text)[text.size() - 1 - run])) ++run;
#endif
    return run % 2 == 1 ? text.size() - 1 : text.size();
  });
}

Replaced CountReplaced(DoubleByteCodePage code_page, std::string_view text) {
  return WithRules(code_page, [&](auto rules) {
    return CountReplacedWith<decltype(rules)>(Bytes(text), text.size());
  });
}

std::size_t ReplacedUnits(DoubleByteCodePage code_page, std::string_view text,
                          std::u16string_view units) {
  const std::size_t defaults = CountUnit(units, DefaultUnit(code_page));
  if (defaults == 0) return 0;
  return WithRules(code_page, [&](auto rules) {
    return defaults - OwnDefaults<decltype(rules)>(Bytes(text), text.size());
  });
}

char16_t DefaultUnit(DoubleByteCodePage code_page) {
  return WithRules(code_page, [](auto rules) { return decltype(rules)::kDefault; });
}

}  // namespace code_pages
