/*
 * Converts between UTF-8 or UTF-16 bytes and UTF-16 units, and measures how much of a text is
 * already valid UTF-8. The UTF-8 functions loop over two stages: a vector routine, where the CPU
 * has one, takes as much as it can, then plain code gets past whatever stopped it, and the vector
 * routine is tried again. Positions count from the start of the text, and both stages advance the
 * same ones, so each stage must stop at the start of a character. No state outlives a call: a
 * caller that decodes in blocks passes the unread bytes again.
 */
#include "code_pages/unicode_forms.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "code_pages/ascii_run.h"
#include "code_pages/kernel_target.h"
#include "code_pages/utf16_units.h"
#include "code_pages/utf8_reader_avx512.h"
#include "code_pages/utf8_writer_x86.h"

namespace code_pages {
namespace {

// Reads a run of ASCII, a run of characters of three bytes, or one character
// (U+FFFD for what is not valid) from text[progress.read], length - read > 0.
// False, reading nothing, where a character the end of text cuts off waits for
// the text that follows.
bool ReadSome(const unsigned char* in, std::size_t length, bool last, char16_t* output,
              UnicodeProgress& progress) {
  std::size_t& i = progress.read;
  std::size_t& k = progress.written;
  if (in[i] < 0x80) {
    const std::size_t run = WidenAsciiRun(in + i, length - i, output + k);
    i += run;
    k += run;
    return true;
  }
  // Runs of characters of three bytes, most CJK text, without the general
  // path's bounds: E1-EC and EE-EF take any two continuation bytes.
  const std::size_t run_start = i;
  // The bound keeps all three bytes inside the text, so a sequence that is cut off falls through
  // to the general path. For example, E4 BD A0 gives 4000 | 0F40 | 0020 = U+4F60.
  while (i + 2 < length) {
    const unsigned first = in[i];
    if (first < 0xE1 || first > 0xEF || first == 0xED) break;
    const unsigned second = in[i + 1], third = in[i + 2];
    if (((second & 0xC0) != 0x80) | ((third & 0xC0) != 0x80)) break;
    output[k++] =
        static_cast<char16_t>((first & 0x0F) << 12 | (second & 0x3F) << 6 | (third & 0x3F));
    i += 3;
  }
  // What ended the run is left to the next call, which starts at it.
  if (i != run_start) return true;
  const unsigned lead = in[i];
  std::size_t needed;
  std::uint32_t code_point;
  unsigned lower = 0x80, upper = 0xBF;  // the next byte's bounds
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 2;
    code_point = lead & 0x0F;
    if (lead == 0xE0) lower = 0xA0;  // no overlong forms
    if (lead == 0xED) upper = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 3;
    code_point = lead & 0x07;
    if (lead == 0xF0) lower = 0x90;
    if (lead == 0xF4) upper = 0x8F;  // nothing beyond U+10FFFF
  } else {
    // A continuation byte with no lead, C0, C1 or F5-FF: none can begin a character, so one byte
    // is used up alone.
    output[k++] = kReplacementCharacter;
    ++progress.replaced;
    ++i;
    return true;
  }
  std::size_t j = i + 1;
  bool broken = false;
  // The narrowed bounds hold for the first continuation byte only, and are widened again after it.
  // E0 80 80 breaks at the first 80: E0 gives one U+FFFD, then each 80, read again as a lead,
  // gives another.
  for (std::size_t seen = 0; seen < needed; ++seen, ++j) {
    if (j == length) {
      // Neither position has moved yet, so the caller can pass the same bytes again. A byte out of
      // bounds is replaced even when last is false, since no later text could mend it.
      if (!last) return false;  // the rest comes with the next text
      broken = true;
      break;
    }
    const unsigned next = in[j];
    if (next < lower || next > upper) {
      broken = true;  // next is read again
      break;
    }
    lower = 0x80;
    upper = 0xBF;
    code_point = code_point << 6 | (next & 0x3F);
  }
  if (broken) {
    output[k++] = kReplacementCharacter;
    ++progress.replaced;
  } else {
    k += PutCharacter(code_point, output + k);
  }
  // j is just past the character, or at the byte that broke it. At least the lead is used up, so
  // the caller's loop always advances.
  i = j;
  return true;
}

}  // namespace

UnicodeProgress DecodeUtf8(std::string_view text, bool last, char16_t* output) {
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t length = text.size();
  UnicodeProgress progress;
  while (progress.read < length) {
#if QUILLMERE_UTF8_READER_AVX512
    if (RunsAvx512()) {
      // It stops before anything that needs replacing, so there is no replaced count to add.
      const Utf8Read fast =
          ReadUtf8Avx512(in + progress.read, length - progress.read, output + progress.written);
      progress.read += fast.read;
      progress.written += fast.written;
    }
#endif
    // The plain way for a while: the last bytes, or a block that holds a
    // character of four bytes or bytes to replace.
    const std::size_t plain_until = std::min(length, progress.read + 64);
    while (progress.read < plain_until) {
      if (!ReadSome(in, length, last, output, progress)) return progress;
    }
  }
  return progress;
}

// Applies the same lead and bounds rules as ReadSome, but stops at the first fault instead of
// replacing it. A character cut off by the end counts as a fault too, so the result is then the
// position of its lead byte.
std::size_t ValidUtf8Length(std::string_view text) {
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t length = text.size();
  std::size_t i = 0;
  while (i < length) {
#if QUILLMERE_UTF8_READER_AVX512
    if (RunsAvx512()) i += ValidUtf8Avx512(in + i, length - i);
#endif
    // The plain way for a while, as in DecodeUtf8.
    const std::size_t plain_until = std::min(length, i + 64);
    while (i < plain_until) {
#if defined(__SSE2__)
      while (i + 16 <= length &&
             _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i))) == 0) {
        i += 16;
      }
      // The run may have ended exactly at the end of the text, where in[i] below would be out of
      // range.
      if (i == length) break;
#endif
      // Runs of characters of three bytes, as DecodeUtf8 takes them.
      while (i + 2 < length) {
        const unsigned first = in[i];
        if (first < 0xE1 || first > 0xEF || first == 0xED) break;
        if (((in[i + 1] & 0xC0) != 0x80) | ((in[i + 2] & 0xC0) != 0x80)) break;
        i += 3;
      }
      if (i == length) break;
      const unsigned lead = in[i];
      if (lead < 0x80) {
        ++i;
        continue;
      }
      std::size_t needed;
      unsigned lower = 0x80, upper = 0xBF;
      if (lead >= 0xC2 && lead <= 0xDF) {
        needed = 1;
      } else if (lead >= 0xE0 && lead <= 0xEF) {
        needed = 2;
        if (lead == 0xE0) lower = 0xA0;
        if (lead == 0xED) upper = 0x9F;
      } else if (lead >= 0xF0 && lead <= 0xF4) {
        needed = 3;
        if (lead == 0xF0) lower = 0x90;
        if (lead == 0xF4) upper = 0x8F;
      } else {
        return i;
      }
      // A character takes needed + 1 bytes: with lead E4 (needed 2) and two bytes left, 2 <= 2
      // returns here. The reads below rely on this check.
      if (length - i <= needed) return i;
      if (in[i + 1] < lower || in[i + 1] > upper) return i;
      for (std::size_t j = 2; j <= needed; ++j) {
        if ((in[i + j] & 0xC0) != 0x80) return i;
      }
      i += needed + 1;
    }
  }
  return i;
}

UnicodeProgress DecodeUtf16(std::string_view text, bool big_endian, bool last, char16_t* output) {
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t length = text.size();
  // Reads two bytes, so callers first make sure that at + 1 is inside the text.
  const auto unit_at = [&](std::size_t at) -> unsigned {
    return big_endian ? (in[at] << 8 | in[at + 1]) : (in[at] | in[at + 1] << 8);
  };
  UnicodeProgress progress;
  std::size_t& i = progress.read;
  std::size_t& k = progress.written;
  while (i + 1 < length) {
    const unsigned unit = unit_at(i);
    if (!IsHighSurrogate(unit) && !IsLowSurrogate(unit)) {
      output[k++] = static_cast<char16_t>(unit);
      i += 2;
      continue;
    }
    if (IsHighSurrogate(unit)) {
      if (i + 3 < length && IsLowSurrogate(unit_at(i + 2))) {
        output[k++] = static_cast<char16_t>(unit);
        output[k++] = static_cast<char16_t>(unit_at(i + 2));
        i += 4;
        continue;
      }
      // Fewer than four bytes are left, so the partner is missing or cut in half. Up to three
      // bytes stay unread: the high surrogate and perhaps one odd byte.
      if (i + 3 >= length && !last) return progress;  // its partner may come next
    }
    // Only the lone surrogate's own two bytes are used up, so the unit after it is read in its own
    // right.
    output[k++] = kReplacementCharacter;
    ++progress.replaced;
    i += 2;
  }
  // The loop leaves at most one byte. If last is false it stays unread, to be joined with the
  // first byte of the next block.
  if (i < length && last) {
    output[k++] = kReplacementCharacter;  // a last odd byte
    ++progress.replaced;
    i = length;
  }
  return progress;
}

std::size_t EncodeUtf8(const char16_t* units, std::size_t count, char* output) {
  auto* out = reinterpret_cast<unsigned char*>(output);
  std::size_t put = 0;
  std::size_t i = 0;
  while (i < count) {
    // The units the plain way from here on: the last few, or eight that hold a
    // surrogate.
#if QUILLMERE_UTF8_WRITER_X86
#if defined(__x86_64__)
    if (RunsAvx512()) {
      const Utf8Written written = WriteUtf8Avx512(units + i, count - i, out + put);
      i += written.used;
      put += written.put;
    }
#endif
    // Runs after the AVX-512 writer as well: that one stops with fewer than 37 units left or at 32
    // that hold a surrogate, and this one can still take groups of eight from those.
    if (HasUtf8WriterSse41()) {
      const Utf8Written written = WriteUtf8Sse41(units + i, count - i, out + put);
      i += written.used;
      put += written.put;
    }
#endif
    const std::size_t plain_until = std::min(count, i + 8);
#if defined(__SSE2__)
    // Eight ASCII units at a time.
    while (i + 8 <= plain_until) {
      const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
      const __m128i beyond = _mm_and_si128(eight, _mm_set1_epi16(static_cast<short>(0xFF80)));
      // Goes on only if all eight units are below 80, so the pack to bytes below loses nothing.
      if (_mm_movemask_epi8(_mm_cmpeq_epi16(beyond, _mm_setzero_si128())) != 0xFFFF) break;
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + put), _mm_packus_epi16(eight, eight));
      i += 8;
      put += 8;
    }
#endif
    while (i < plain_until) {
      const unsigned unit = units[i++];
      if (unit < 0x80) {
        out[put++] = static_cast<unsigned char>(unit);
      } else if (unit < 0x800) {
        out[put++] = static_cast<unsigned char>(0xC0 | unit >> 6);
        out[put++] = static_cast<unsigned char>(0x80 | (unit & 0x3F));
      } else if (IsHighSurrogate(unit) && i < count && IsLowSurrogate(units[i])) {
        const std::uint32_t code_point = 0x10000 + ((unit - 0xD800) << 10) + (units[i++] - 0xDC00u);
        out[put++] = static_cast<unsigned char>(0xF0 | code_point >> 18);
        out[put++] = static_cast<unsigned char>(0x80 | (code_point >> 12 & 0x3F));
        out[put++] = static_cast<unsigned char>(0x80 | (code_point >> 6 & 0x3F));
        out[put++] = static_cast<unsigned char>(0x80 | (code_point & 0x3F));
      } else {
        const unsigned bmp = IsHighSurrogate(unit) || IsLowSurrogate(unit) ? 0xFFFD : unit;
        // The first byte to write sits lowest, as a little-endian store needs: U+20AC becomes
        // AC82E2, stored as E2 82 AC.
        const std::uint32_t three =
            (0xE0 | bmp >> 12) | (0x80 | (bmp >> 6 & 0x3F)) << 8 | (0x80 | (bmp & 0x3F)) << 16;
        if constexpr (std::endian::native == std::endian::little) {
          // One store of four bytes: the fourth is the spare byte, or what follows.
          std::memcpy(out + put, &three, 4);
        } else {
          out[put] = static_cast<unsigned char>(three);
          out[put + 1] = static_cast<unsigned char>(three >> 8);
          out[put + 2] = static_cast<unsigned char>(three >> 16);
        }
        put += 3;
      }
    }
  }
  return put;
}

// Units are copied as they are, without a check for lone surrogates.
std::size_t EncodeUtf16(const char16_t* units, std::size_t count, bool big_endian, char* output) {
  // True when the order asked for is not the machine's own.
  const bool swap = big_endian != (std::endian::native == std::endian::big);
  if (!swap) {
    std::memcpy(output, units, count * 2);
    return count * 2;
  }
  for (std::size_t i = 0; i < count; ++i) {
    // The shifts are done in int, and the cast drops what lies above 16 bits: 20AC gives 20AC20,
    // kept as AC20.
    const char16_t swapped = static_cast<char16_t>(units[i] >> 8 | units[i] << 8);
    // A byte copy, since output is a char buffer that need not be aligned for 16-bit units.
    std::memcpy(output + 2 * i, &swapped, 2);
  }
  return count * 2;
}

}  // namespace code_pages
