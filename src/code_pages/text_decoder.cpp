#include "code_pages/text_decoder.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "code_pages/double_byte.h"
#include "code_pages/gb18030.h"
#include "code_pages/unicode_forms.h"

namespace code_pages {
namespace {

// Whether unit is among units: far faster than counting what was replaced,
// which only a text that holds the unit needs.
bool Holds(const char16_t* units, std::size_t count, char16_t unit) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi16(static_cast<short>(unit));
  for (; i + 32 <= count; i += 32) {
    __m128i any = _mm_setzero_si128();
    for (int part = 0; part < 4; ++part) {
      const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i + 8 * part));
      any = _mm_or_si128(any, _mm_cmpeq_epi16(eight, wanted));
    }
    if (_mm_movemask_epi8(any) != 0) return true;
  }
#endif
  for (; i < count; ++i) {
    if (units[i] == unit) return true;
  }
  return false;
}

Decoded DecodeDoubleByte(DoubleByteCodePage code_page, std::string_view text, bool last,
                         char16_t* output, bool count_replaced) {
  const std::string_view ready = text.substr(0, last ? text.size() : Decodable(code_page, text));
  const DecodeProgress progress = code_pages::DecodeSome(code_page, ready, output, ready.size());
  Decoded decoded{progress.read, progress.written, 0, 0};
  // Most text that holds the default character ("?") holds it as text.
  if (count_replaced && Holds(output, progress.written, DefaultUnit(code_page)) &&
      HasReplaced(code_page, ready, output)) {
    const Replaced replaced = CountReplaced(code_page, ready);
    decoded.replaced = replaced.units;
    // Only code page 936 text may be GB18030 in fact.
    if (code_page == DoubleByteCodePage::k936) {
      decoded.four_byte_sequences = replaced.four_byte_sequences;
    }
  }
  return decoded;
}

template <typename Progress>
Decoded From(const Progress& progress) {
  return {progress.read, progress.written, progress.replaced, 0};
}

}  // namespace

Decoded DecodeText(Encoding encoding, std::string_view text, bool last, char16_t* output,
                   bool count_replaced) {
  switch (encoding) {
    case Encoding::kCp936:
      return DecodeDoubleByte(DoubleByteCodePage::k936, text, last, output, count_replaced);
    case Encoding::kCp950:
      return DecodeDoubleByte(DoubleByteCodePage::k950, text, last, output, count_replaced);
    case Encoding::kCp932:
      return DecodeDoubleByte(DoubleByteCodePage::k932, text, last, output, count_replaced);
    case Encoding::kCp949:
      return DecodeDoubleByte(DoubleByteCodePage::k949, text, last, output, count_replaced);
    case Encoding::kGb18030:
      return From(DecodeGb18030(text, last, output));
    case Encoding::kUtf8:
      return From(DecodeUtf8(text, last, output));
    case Encoding::kUtf16Le:
      return From(DecodeUtf16(text, false, last, output));
    case Encoding::kUtf16Be:
      return From(DecodeUtf16(text, true, last, output));
  }
  return {};
}

}  // namespace code_pages
