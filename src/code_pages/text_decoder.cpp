/*
 * Sends a piece of text to the decoder of its encoding and gives the result in one form, Decoded.
 * Double-byte code pages count replacements in a separate pass, on request; the other decoders
 * report their own count. No state is kept here between calls, so bytes beyond read must be passed
 * again.
 */
#include "code_pages/text_decoder.h"

#include "code_pages/double_byte.h"
#include "code_pages/gb18030.h"
#include "code_pages/unicode_forms.h"

namespace code_pages {
namespace {

Decoded DecodeDoubleByte(DoubleByteCodePage code_page, std::string_view text, bool last,
                         char16_t* output, bool count_replaced) {
  // Unless this is the last piece, only the prefix Decodable allows is decoded; being a prefix,
  // its read count holds for text too.
  const std::string_view ready = text.substr(0, last ? text.size() : Decodable(code_page, text));
  const DecodeProgress progress = code_pages::DecodeSome(code_page, ready, output, ready.size());
  Decoded decoded{progress.read, progress.written, 0, 0};
  // Without this flag both counts stay 0, which then means not counted.
  if (count_replaced) {
    decoded.replaced = ReplacedUnits(code_page, ready, {output, progress.written});
    // Only code page 936 text may be GB18030 in fact.
    if (decoded.replaced != 0 && code_page == DoubleByteCodePage::k936) {
      // This further pass over the bytes runs only when something was replaced.
      decoded.four_byte_sequences = CountReplaced(code_page, ready).four_byte_sequences;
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
    // From here on count_replaced has no effect.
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
