#include "code_pages/gb18030.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "code_pages/ascii_run.h"
#include "code_pages/double_byte.h"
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
// what the fast path leaves, a byte that cannot begin a character, a two-byte
// code whose entry is special, a four-byte code or a sequence that breaks off.
// Reads nothing for a sequence that the end of text cuts off when last is false.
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

// GB18030's own way: two-byte codes a table load each, the rest by DecodeOne.
Gb18030Progress DecodeDirectly(std::string_view text, bool last, char16_t* output) {
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t length = text.size();
  std::size_t i = 0;
  std::size_t k = 0;
  std::size_t replaced = 0;
  while (i < length) {
    // Two-byte codes, and ASCII bytes alone between them: a table load each.
    while (i + 1 < length) {
      if (in[i] < 0x80) {
        if (in[i + 1] < 0x80) break;
        output[k++] = in[i++];
        continue;
      }
      const unsigned row = in[i] - gb18030::kFirstLead;
      const unsigned column = in[i + 1] - gb18030::kFirstTrail;
      if (row >= gb18030::kTwoByteRows || column >= gb18030::kTwoByteColumns) break;
      const char16_t entry = gb18030::kTwoByteUnits[row * gb18030::kTwoByteColumns + column];
      if (gb18030::IsSpecial(entry)) break;
      output[k++] = entry;
      i += 2;
    }
    if (i == length) break;
    if (in[i] < 0x80) {
      const std::size_t ascii = WidenAsciiRun(in + i, length - i, output + k);
      i += ascii;
      k += ascii;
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

// What the units of code page 936 text say of how GB18030 reads it.
enum class Reading {
  kSame,           // as code page 936 does, if nothing was replaced
  kIfNotReplaced,  // so too, but a unit is the default unit ("?"), which a replaced one is
  kOther,          // otherwise
};

#if defined(__x86_64__)
Reading ReadingOfAvx512(std::u16string_view units);
#endif

Reading ReadingOf(std::u16string_view units) {
#if defined(__x86_64__)
  if (RunsAvx512()) return ReadingOfAvx512(units);
#endif
  const auto differs = [](char16_t unit) {
    return (unit >= 0xE000 && unit <= 0xF8FF) || unit == 0x20AC;
  };
  bool question = false;
  std::size_t i = 0;
#if defined(__SSE2__)
  // unit - E000 below 1900, as signed numbers once both are moved by 8000.
  const __m128i sign = _mm_set1_epi16(static_cast<short>(0x8000));
  const __m128i start = _mm_set1_epi16(static_cast<short>(0xE000));
  const __m128i size = _mm_set1_epi16(static_cast<short>(0x1900 ^ 0x8000));
  const __m128i euro = _mm_set1_epi16(0x20AC);
  const __m128i default_unit = _mm_set1_epi16(u'?');
  __m128i questions = _mm_setzero_si128();
  for (; i + 16 <= units.size(); i += 16) {
    __m128i hit = _mm_setzero_si128();
    for (int part = 0; part < 2; ++part) {
      const __m128i eight =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(units.data() + i + 8 * part));
      const __m128i moved = _mm_xor_si128(_mm_sub_epi16(eight, start), sign);
      hit = _mm_or_si128(hit,
                         _mm_or_si128(_mm_cmplt_epi16(moved, size), _mm_cmpeq_epi16(eight, euro)));
      questions = _mm_or_si128(questions, _mm_cmpeq_epi16(eight, default_unit));
    }
    if (_mm_movemask_epi8(hit) != 0) return Reading::kOther;
  }
  question = _mm_movemask_epi8(questions) != 0;
#endif
  for (; i < units.size(); ++i) {
    if (differs(units[i])) return Reading::kOther;
    question = question || units[i] == u'?';
  }
  return question ? Reading::kIfNotReplaced : Reading::kSame;
}

#if defined(__x86_64__)
QUILLMERE_TARGET_BEGIN("avx512f,avx512bw")
QUILLMERE_UNDEFINED_REGISTERS_BEGIN

// The units of 32 that GB18030 reads otherwise (ReadingOf).
__mmask32 DifferAvx512(__m512i units) {
  const __m512i moved = _mm512_sub_epi16(units, _mm512_set1_epi16(static_cast<short>(0xE000)));
  return _mm512_cmplt_epu16_mask(moved, _mm512_set1_epi16(0x1900)) |
         _mm512_cmpeq_epi16_mask(units, _mm512_set1_epi16(0x20AC));
}

// ReadingOf with AVX-512: 32 units to a register, the last ones masked.
Reading ReadingOfAvx512(std::u16string_view units) {
  const __m512i default_unit = _mm512_set1_epi16(u'?');
  const char16_t* p = units.data();
  std::size_t left = units.size();
  __mmask32 questions = 0;
  for (; left >= 64; p += 64, left -= 64) {
    const __m512i low = _mm512_loadu_si512(p);
    const __m512i high = _mm512_loadu_si512(p + 32);
    if ((DifferAvx512(low) | DifferAvx512(high)) != 0) return Reading::kOther;
    questions |=
        _mm512_cmpeq_epi16_mask(low, default_unit) | _mm512_cmpeq_epi16_mask(high, default_unit);
  }
  while (left > 0) {
    const std::size_t some = std::min<std::size_t>(left, 32);
    const __mmask32 in = some == 32 ? ~__mmask32{0} : (__mmask32{1} << some) - 1;
    const __m512i last = _mm512_maskz_loadu_epi16(in, p);
    if ((DifferAvx512(last) & in) != 0) return Reading::kOther;
    questions |= _mm512_mask_cmpeq_epi16_mask(in, last, default_unit);
    p += some;
    left -= some;
  }
  return questions != 0 ? Reading::kIfNotReplaced : Reading::kSame;
}

QUILLMERE_UNDEFINED_REGISTERS_END
QUILLMERE_TARGET_END
#endif

}  // namespace

bool ReadsAsCodePage936(std::u16string_view units) { return ReadingOf(units) != Reading::kOther; }

// Most GB18030 text is code page 936 text, which code page 936's kernel
// decodes a piece at a time. Where code page 936 reads a piece otherwise (it
// replaces a unit, as it does a four-byte code and a refused byte, or it gives
// a unit GB18030 reads otherwise), the piece's longest start that code page 936
// decodes with nothing replaced is kept, and the code where it would replace
// one is decoded GB18030's own way. Where such codes come often, the text is
// looked at first, until two pieces in a row had nothing to replace.
Gb18030Progress DecodeGb18030(std::string_view text, bool last, char16_t* output) {
  constexpr std::size_t kPieceUnits = 4096;             // what the kernel decodes at once
  constexpr std::size_t kPiece = std::size_t{8} << 10;  // bytes scanned at once
  constexpr std::size_t kCode = 4;                      // bytes of the longest code
  constexpr std::size_t kScanReach = 66;  // how far before its text's end the scan may stop
  constexpr std::size_t kDirectly = kScanReach + kCode;
  constexpr int kCleanPiecesToTrust = 2;
  Gb18030Progress progress;
  int clean_pieces = kCleanPiecesToTrust;
  while (progress.read < text.size()) {
    const std::string_view rest = text.substr(progress.read);
    const std::string_view piece = rest.substr(0, kPiece);
    char16_t* const put = output + progress.written;
    const auto take = [&](const DecodeProgress& decoded) {
      progress.read += decoded.read;
      progress.written += decoded.written;
    };
    // GB18030's own way, from where the text is, at most length bytes.
    const auto take_own = [&](std::size_t length) {
      const std::string_view part = text.substr(progress.read, length);
      const Gb18030Progress step = DecodeDirectly(
          part, last && progress.read + part.size() == text.size(), output + progress.written);
      progress.read += step.read;
      progress.written += step.written;
      progress.replaced += step.replaced;
      return step.read;
    };
    // The scan of a text of length bytes that found clean bytes stopped at a
    // unit to replace, unless it came near the text's end.
    const auto own_length = [&](std::size_t clean, std::size_t length) {
      return clean + kScanReach < length ? kCode : kDirectly;
    };
    if (clean_pieces >= kCleanPiecesToTrust) {
      // kPieceUnits units, which never split a pair. Text of fewer units,
      // which has at most twice as many bytes, is all read: all but a lead byte
      // at its end whose trail byte may follow.
      const std::string_view end = rest.substr(0, last || rest.size() > 2 * kPieceUnits + 1
                                                      ? rest.size()
                                                      : Decodable(DoubleByteCodePage::k936, rest));
      const DecodeProgress decoded =
          end.empty() ? DecodeProgress{0, 0}
                      : DecodeSome(DoubleByteCodePage::k936, end, put, kPieceUnits);
      const std::string_view ready = end.substr(0, decoded.read);
      const Reading reading = ReadingOf({put, decoded.written});
      if (!ready.empty() &&
          (reading == Reading::kSame ||
           (reading == Reading::kIfNotReplaced &&
            ReplacedUnits(DoubleByteCodePage::k936, ready, {put, decoded.written}) == 0))) {
        take(decoded);
        continue;
      }
      // The units of the start with nothing replaced are right as they are.
      const std::string_view clean = ready.substr(0, UnreplacedStart936(ready));
      const std::size_t units = Decode(DoubleByteCodePage::k936, clean, nullptr, 0);
      if (!clean.empty() && ReadingOf({put, units}) != Reading::kOther) {
        take({clean.size(), units});
        take_own(own_length(clean.size(), ready.size()));
        // Codes of its own again soon: look first from here on.
        if (clean.size() < ready.size() / 2) clean_pieces = 0;
        continue;
      }
      clean_pieces = 0;
    }
    std::size_t directly = kDirectly;
    if (const std::size_t clean = UnreplacedStart936(piece); clean > 0) {
      const DecodeProgress decoded =
          DecodeSome(DoubleByteCodePage::k936, rest.substr(0, clean), put, clean);
      if (ReadingOf({put, decoded.written}) != Reading::kOther) {
        take(decoded);
        if (clean + kScanReach >= piece.size()) {
          // It passed the piece whole (but for the scan's last bytes).
          ++clean_pieces;
          continue;
        }
        clean_pieces = 0;
        directly = kCode;
      } else {
        directly = clean;
      }
    }
    if (take_own(directly) == 0) break;  // a code the end of text cuts off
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
