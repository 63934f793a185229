// What the plain reference decoder DecodeScalar gives, for checking the fast
// decoders against it: the units of a text, and where a fill that stopped after
// some of them must have stopped reading.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "code_pages/double_byte.h"

namespace test {

using code_pages::DoubleByteCodePage;

// The reference's units of text, in code page 936 unless another is named.
inline std::u16string ReferenceUnits(std::string_view text,
                                     DoubleByteCodePage code_page = DoubleByteCodePage::k936) {
  std::u16string units(text.size(), u'\0');
  units.resize(code_pages::DecodeScalar(code_page, text, units.data(), units.size()));
  return units;
}

// The file a conversion of text writes, by the reference: FF FE, then the
// units little-endian (ASCII text: every byte widened).
inline std::string ReferenceFile(std::string_view text) {
  std::string file = "\xFF\xFE";
  for (const char16_t unit : ReferenceUnits(text)) {
    file += static_cast<char>(unit & 0xFF);
    file += static_cast<char>(unit >> 8);
  }
  return file;
}

// What the reference gives for a text: its units, and for each number of units
// the bytes they take, as far as a decoder's answer has been confirmed.
class ExpectedUnits {
 public:
  explicit ExpectedUnits(std::string_view text,
                         DoubleByteCodePage code_page = DoubleByteCodePage::k936)
      : text_(text),
        code_page_(code_page),
        units_(ReferenceUnits(text, code_page)),
        scratch_(text.size(), u'\0'),
        reads_(units_.size() + 1, kUnknown) {}
  const std::u16string& units() const { return units_; }

  // Whether the first written units take exactly the bytes before read: the
  // reference gives those units for them and the other units for the bytes from
  // read on.
  bool TakeBytes(std::size_t written, std::size_t read) {
    if (reads_[written] != kUnknown) return read == reads_[written];
    if (read > text_.size()) return false;
    const std::u16string_view all(units_);
    if (Decode(text_.substr(0, read)) != all.substr(0, written)) return false;
    if (Decode(text_.substr(read)) != all.substr(written)) return false;
    reads_[written] = read;
    return true;
  }

 private:
  static constexpr std::size_t kUnknown = ~std::size_t{0};

  // The reference's units of part of the text, in the scratch buffer (a part
  // has no more units than the text has bytes).
  std::u16string_view Decode(std::string_view part) {
    return {scratch_.data(),
            code_pages::DecodeScalar(code_page_, part, scratch_.data(), scratch_.size())};
  }

  std::string_view text_;
  DoubleByteCodePage code_page_;
  std::u16string units_;
  std::u16string scratch_;
  std::vector<std::size_t> reads_;
};

}  // namespace test
