#include "code_pages/gb18030.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "code_pages/double_byte.h"
#include "code_pages/double_byte_kernels.h"
#include "code_pages/gb18030_marks.h"
#include "code_pages/gb18030_pairs_rules.h"
#include "code_pages/gb18030_rules.h"
#include "code_pages/kernel_target.h"
#include "code_pages/utf16_units.h"

namespace code_pages {
namespace {

using gb18030::IsDigit;
using gb18030::IsLead;
using gb18030::IsTrail;

// The character of a kTwoByteUnits entry, or 0 for none.
char32_t TwoByteCharacter(char16_t entry) {
  if (!gb18030::IsSpecial(entry)) return entry;
  if (entry == gb18030::kNoUnit) return 0;
  return gb18030::kTwoBytePastTheBmp[entry - gb18030::kPastTheBmp];
}

// The character of the four-byte code numbered index, or 0 for none; the BMP's
// by a binary search of the runs.
char32_t FourByteCharacter(std::uint32_t index) {
  using gb18030::kFourByteRuns;
  if (index < gb18030::kFourByteCodesOfTheBmp) {
    const gb18030::FourByteRun* run = std::upper_bound(
        kFourByteRuns, kFourByteRuns + gb18030::kFourByteRunCount, index,
        [](std::uint32_t i, const gb18030::FourByteRun& r) { return i < r.first; });
    --run;
    return run->offset == gb18030::kNoCharacters ? 0 : index + run->offset;
  }
  if (index >= gb18030::kFirstPastTheBmp && index <= gb18030::kLastPastTheBmp) {
    return 0x10000 + (index - gb18030::kFirstPastTheBmp);
  }
  return 0;
}

struct Step {
  std::size_t read;
  std::size_t written;
  std::size_t replaced;
};

// The first character of text (length > 0, text[0] not ASCII), the plain way:
// a two- or four-byte code, a byte that cannot begin a character, or a
// sequence that breaks off. Reads nothing for a sequence that the end of text
// cuts off when last is false.
Step DecodeOne(const unsigned char* text, std::size_t length, bool last, char16_t* output) {
  const auto replace = [output](std::size_t read) {
    output[0] = kReplacementCharacter;
    return Step{read, 1, 1};
  };
  const auto cut = [&] { return last ? replace(length) : Step{0, 0, 0}; };
  if (!IsLead(text[0])) return replace(1);
  if (length < 2) return cut();
  const unsigned second = text[1];
  if (!IsDigit(second)) {
    char32_t character = 0;
    if (IsTrail(second)) {
      character = TwoByteCharacter(gb18030::kTwoByteUnits[gb18030::TwoByteEntry(text[0], second)]);
    }
    if (character == 0) return replace(second < 0x80 ? 1 : 2);
    return {2, PutCharacter(character, output), 0};
  }
  if (length < 3) return cut();
  if (!IsLead(text[2])) return replace(1);
  if (length < 4) return cut();
  if (!IsDigit(text[3])) return replace(1);
  const char32_t character =
      FourByteCharacter(gb18030::FourByteIndex(text[0], second, text[2], text[3]));
  if (character == 0) return replace(4);
  return {4, PutCharacter(character, output), 0};
}

// GB18030's own way, a character at a time: the last bytes of a text, and
// what the kernels leave.
Gb18030Progress DecodeDirectly(std::string_view text, bool last, char16_t* output) {
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t length = text.size();
  std::size_t i = 0;
  std::size_t k = 0;
  std::size_t replaced = 0;
  while (i < length) {
    if (in[i] < 0x80) {
      output[k++] = in[i++];
      continue;
    }
    const Step step = DecodeOne(in + i, length - i, last, output + k);
    if (step.read == 0) break;
    i += step.read;
    k += step.written;
    replaced += step.replaced;
  }
  return {i, k, replaced};
}

}  // namespace

namespace {

#if defined(__x86_64__)
QUILLMERE_TARGET_BEGIN("avx512f,avx512bw")
QUILLMERE_UNDEFINED_REGISTERS_BEGIN

// MoveToMark with AVX-512, 32 units to a register, the last ones masked. Runs
// of 64 units with neither a mark nor U+FFFD, nearly all of them, take one test
// and, once a code has moved the units after it, two stores.
std::size_t MoveToMarkAvx512(char16_t* to, const char16_t* from, std::size_t count,
                             std::size_t& replaced) {
  const __m512i high = _mm512_set1_epi16(static_cast<short>(0xF800));
  const __m512i surrogate = _mm512_set1_epi16(static_cast<short>(0xD800));
  const __m512i replacement = _mm512_set1_epi16(static_cast<short>(kReplacementCharacter));
  const auto marks_in = [&](__m512i units32) {
    return _mm512_cmpeq_epi16_mask(_mm512_and_si512(units32, high), surrogate);
  };
  const bool move = to != from;
  std::size_t i = 0;
  while (i < count) {
    if (count - i >= 64) {
      const __m512i a = _mm512_loadu_si512(from + i);
      const __m512i b = _mm512_loadu_si512(from + i + 32);
      if ((marks_in(a) | marks_in(b) | _mm512_cmpeq_epi16_mask(a, replacement) |
           _mm512_cmpeq_epi16_mask(b, replacement)) == 0) {
        if (move) {
          _mm512_storeu_si512(to + i, a);
          _mm512_storeu_si512(to + i + 32, b);
        }
        i += 64;
        continue;
      }
    }
    for (const std::size_t stop = count - i < 64 ? count : i + 64; i < stop; i += 32) {
      const std::size_t some = stop - i < 32 ? stop - i : 32;
      const __mmask32 in = some == 32 ? ~__mmask32{0} : (__mmask32{1} << some) - 1;
      const __m512i units32 = _mm512_maskz_loadu_epi16(in, from + i);
      const __mmask32 marks = marks_in(units32);  // none where the load put zeros
      const __mmask32 replaced_units = _mm512_mask_cmpeq_epi16_mask(in, units32, replacement);
      if (marks != 0) {
        const unsigned at = static_cast<unsigned>(std::countr_zero(marks));
        const __mmask32 before = (__mmask32{1} << at) - 1;
        // Only the units before the mark: the ones from it on are read again.
        if (move) _mm512_mask_storeu_epi16(to + i, before, units32);
        replaced += static_cast<std::size_t>(std::popcount(replaced_units & before));
        return i + at;
      }
      if (move) _mm512_mask_storeu_epi16(to + i, in, units32);
      replaced += static_cast<std::size_t>(std::popcount(replaced_units));
    }
  }
  return count;
}

QUILLMERE_UNDEFINED_REGISTERS_END
QUILLMERE_TARGET_END
#endif

}  // namespace

bool ReadsAsCodePage936(std::u16string_view units) {
  std::size_t i = 0;
#if defined(__SSE2__)
  // unit - E000 below 1900, as signed numbers once both are moved by 8000.
  const __m128i sign = _mm_set1_epi16(static_cast<short>(0x8000));
  const __m128i start = _mm_set1_epi16(static_cast<short>(0xE000));
  const __m128i size = _mm_set1_epi16(static_cast<short>(0x1900 ^ 0x8000));
  const __m128i euro = _mm_set1_epi16(0x20AC);
  for (; i + 8 <= units.size(); i += 8) {
    const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units.data() + i));
    const __m128i moved = _mm_xor_si128(_mm_sub_epi16(eight, start), sign);
    const __m128i hit = _mm_or_si128(_mm_cmplt_epi16(moved, size), _mm_cmpeq_epi16(eight, euro));
    if (_mm_movemask_epi8(hit) != 0) return false;
  }
#endif
  for (; i < units.size(); ++i) {
    if ((units[i] >= 0xE000 && units[i] <= 0xF8FF) || units[i] == 0x20AC) return false;
  }
  return true;
}

namespace {

using gb18030::IsFourByteHalf;

// The units the kernels but the AVX-512 one decode at once, and so the most
// that PutMarksRight takes.
constexpr std::size_t kPieceUnits = 32768;

// The index of the first mark (gb18030_pairs_rules.h) among the count units, or
// count for none; adds the U+FFFD units before it to replaced.
std::size_t NextMarkPlain(const char16_t* units, std::size_t count, std::size_t& replaced) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i high = _mm_set1_epi16(static_cast<short>(0xF800));
  const __m128i surrogate = _mm_set1_epi16(static_cast<short>(0xD800));
  const __m128i replacement = _mm_set1_epi16(static_cast<short>(kReplacementCharacter));
  for (; i + 8 <= count; i += 8) {
    const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
    const auto marks = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(eight, high), surrogate)));
    auto replaced_bits =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(eight, replacement)));
    if (marks != 0) {
      const unsigned at = static_cast<unsigned>(std::countr_zero(marks));
      replaced += static_cast<std::size_t>(std::popcount(replaced_bits & ((1u << at) - 1))) / 2;
      return i + at / 2;
    }
    replaced += static_cast<std::size_t>(std::popcount(replaced_bits)) / 2;
  }
#endif
  for (; i < count; ++i) {
    if (gb18030::IsMark(units[i])) return i;
    replaced += units[i] == kReplacementCharacter;
  }
  return count;
}

#if defined(__x86_64__)
std::size_t MoveToMarkAvx512(char16_t* to, const char16_t* from, std::size_t count,
                             std::size_t& replaced);
#endif

// Moves the units of from (count of them) to to, up to their first mark, and
// returns that mark's index, or count for none; adds the U+FFFD units before it
// to replaced. to is from, or before it: where the units stay in place, nothing
// is written. The units from the mark on are left as they were.
std::size_t MoveToMark(char16_t* to, const char16_t* from, std::size_t count,
                       std::size_t& replaced) {
#if defined(__x86_64__)
  if (RunsAvx512()) return MoveToMarkAvx512(to, from, count, replaced);
#endif
  const std::size_t mark = NextMarkPlain(from, count, replaced);
  if (to != from) std::memmove(to, from, mark * sizeof(char16_t));
  return mark;
}

}  // namespace

namespace gb18030 {

bool EndsInFirstHalf(const char16_t* units, std::size_t count) {
  std::size_t halves = 0;
  while (halves < count && IsFourByteHalf(units[count - 1 - halves])) ++halves;
  return halves % 2 == 1;
}

std::size_t PutMarksRight(char16_t* units, std::size_t count, char16_t* copy,
                          std::size_t& replaced) {
  const char16_t* from = units;  // the kernel's units
  std::size_t end = count;
  std::size_t r = 0;
  std::size_t w = 0;
  while (true) {
    const std::size_t mark = r + MoveToMark(units + w, from + r, end - r, replaced);
    w += mark - r;
    if (mark == end) return w;
    const char16_t unit = from[mark];
    r = mark + 1;
    if (IsFourByteHalf(unit) && r < end && IsFourByteHalf(from[r])) {
      const char32_t character = FourByteCharacter(gb18030::FourByteIndexOfHalves(unit, from[r]));
      ++r;
      if (character == 0) {
        units[w++] = kReplacementCharacter;
        ++replaced;
      } else {
        w += PutCharacter(character, units + w);
      }
      continue;
    }
    if (from == units && w + 2 > r) {
      std::copy(units + r, units + end, copy);
      from = copy;
      end -= r;
      r = 0;
    }
    if (IsFourByteHalf(unit)) {
      // A lead byte and a digit that no code goes on from: the digit is read again.
      units[w++] = kReplacementCharacter;
      units[w++] = static_cast<char16_t>(u'0' + (unit - gb18030::kFourByteHalf) % 10);
      ++replaced;
    } else if (unit >= gb18030::kPairPastTheBmp) {
      w += PutCharacter(gb18030::kTwoBytePastTheBmp[unit - gb18030::kPairPastTheBmp], units + w);
    } else {
      units[w++] = kReplacementCharacter;
      units[w++] = static_cast<char16_t>(unit - gb18030::kReadAgain);
      ++replaced;
    }
  }
}

}  // namespace gb18030

namespace {

// Whether the kernel puts each batch's marks right as it goes, all but those of
// the last bytes: the AVX-512 one does. The others decode kPieceUnits units at
// most, whose marks are put right afterwards.
bool KernelPutsMarksRight() {
  return QUILLMERE_KERNELS_AVX512 && kernels::Chosen(DoubleByteCodePage::kGb18030).name == "avx512";
}

// The units of ready, which never split a pair, through the AVX-512 kernel
// where in_kernel (KernelPutsMarksRight).
kernels::Gb18030Fill DecodePiece(std::string_view ready, [[maybe_unused]] bool in_kernel,
                                 char16_t* put) {
  if (ready.empty()) return {};
#if QUILLMERE_KERNELS_AVX512
  if (in_kernel) {
    return kernels::FillGb18030Avx512(reinterpret_cast<const unsigned char*>(ready.data()),
                                      ready.size(), put);
  }
#endif
  return {DecodeSome(DoubleByteCodePage::kGb18030, ready, put, kPieceUnits)};
}

}  // namespace

// GB18030 through the double-byte kernels, which read its two-byte codes and
// give marks for the rest, put right in place. The last bytes of text, and a
// first half of a four-byte code at a piece's end, wait for the next piece or
// are read GB18030's own way.
Gb18030Progress DecodeGb18030(std::string_view text, bool last, char16_t* output) {
  constexpr std::size_t kCode = 4;  // bytes of the longest code
  constexpr std::size_t kDirectly = 2 * kCode;
  const bool in_kernel = KernelPutsMarksRight();
  char16_t copy[kPieceUnits];
  Gb18030Progress progress;
  while (progress.read < text.size()) {
    const std::string_view rest = text.substr(progress.read);
    char16_t* const put = output + progress.written;
    // The whole text but for its last code (all but a lead byte whose trail
    // byte may follow), or kPieceUnits units of a longer text, which a kernel
    // that stops there cannot reach the end of.
    std::string_view ready = rest;
    if (rest.size() <= 2 * kPieceUnits + 1 || in_kernel) {
      ready = rest.substr(0, rest.size() > kCode ? rest.size() - kCode : 0);
      ready = ready.substr(0, Decodable(DoubleByteCodePage::kGb18030, ready));
    }
    kernels::Gb18030Fill piece = DecodePiece(ready, in_kernel, put);
    char16_t* const marked = put + piece.final_units;
    std::size_t marked_units = piece.decoded.written - piece.final_units;
    // A first half at the end is read with what follows.
    if (gb18030::EndsInFirstHalf(marked, marked_units)) {
      --marked_units;
      piece.decoded.read -= 2;
    }
    if (piece.final_units + marked_units == 0) {
      const std::string_view end = rest.substr(0, kDirectly);
      const Gb18030Progress step = DecodeDirectly(end, last && end.size() == rest.size(), put);
      if (step.read == 0) break;  // a code the end of text cuts off
      progress.read += step.read;
      progress.written += step.written;
      progress.replaced += step.replaced;
      continue;
    }
    progress.read += piece.decoded.read;
    progress.replaced += piece.replaced;
    progress.written +=
        piece.final_units + gb18030::PutMarksRight(marked, marked_units, copy, progress.replaced);
  }
  return progress;
}

// The state machine of the WHATWG Encoding Standard's gb18030 decoder, with
// glibc's characters: the bytes so far of the code being read, and where it
// began, to read the bytes after its lead byte again when it breaks off.
Gb18030Progress DecodeGb18030Scalar(std::string_view text, bool last, char16_t* output) {
  Gb18030Progress progress;
  const auto put = [&](char32_t character) {
    progress.written += PutCharacter(character, output + progress.written);
  };
  const auto replace = [&] {
    output[progress.written++] = kReplacementCharacter;
    ++progress.replaced;
  };
  unsigned first = 0;
  unsigned second = 0;
  unsigned third = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned byte = static_cast<unsigned char>(text[i]);
    if (third != 0) {
      char32_t character = 0;
      if (IsDigit(byte)) {
        const std::uint32_t index = gb18030::FourByteIndex(first, second, third, byte);
        if (index < gb18030::kFourByteCodesOfTheBmp) {
          std::size_t run = gb18030::kFourByteRunCount - 1;
          while (gb18030::kFourByteRuns[run].first > index) --run;
          const unsigned offset = gb18030::kFourByteRuns[run].offset;
          if (offset != gb18030::kNoCharacters) character = index + offset;
        } else if (index >= gb18030::kFirstPastTheBmp && index <= gb18030::kLastPastTheBmp) {
          character = 0x10000 + (index - gb18030::kFirstPastTheBmp);
        }
        if (character != 0) {
          put(character);
        } else {
          replace();
        }
      } else {
        replace();
        i = start;
      }
      first = second = third = 0;
    } else if (second != 0) {
      if (IsLead(byte)) {
        third = byte;
      } else {
        replace();
        i = start;
        first = second = 0;
      }
    } else if (first != 0) {
      if (IsDigit(byte)) {
        second = byte;
        continue;
      }
      char32_t character = 0;
      if (IsTrail(byte)) {
        const char16_t entry = gb18030::kTwoByteUnits[gb18030::TwoByteEntry(first, byte)];
        if (entry == gb18030::kNoUnit) {
          character = 0;
        } else if (gb18030::IsSpecial(entry)) {
          character = gb18030::kTwoBytePastTheBmp[entry - gb18030::kPastTheBmp];
        } else {
          character = entry;
        }
      }
      first = 0;
      if (character != 0) {
        put(character);
      } else {
        replace();
        if (byte < 0x80) i = start;
      }
    } else if (byte < 0x80) {
      put(byte);
    } else if (IsLead(byte)) {
      first = byte;
      start = i;
    } else {
      replace();
    }
  }
  progress.read = text.size();
  if (first != 0) {
    if (last) {
      replace();
    } else {
      progress.read = start;
    }
  }
  return progress;
}

}  // namespace code_pages
