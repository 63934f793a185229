// glibc's iconv as the decoders' oracle: text of one of its charsets into
// UTF-16 units.
#pragma once

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace test {

class IconvDecoder {
 public:
  explicit IconvDecoder(const char* charset) : cd_(iconv_open("UTF-16LE", charset)) {
    EXPECT_NE(cd_, reinterpret_cast<iconv_t>(-1)) << "glibc has no " << charset << " converter";
  }
  IconvDecoder(const IconvDecoder&) = delete;
  IconvDecoder& operator=(const IconvDecoder&) = delete;
  ~IconvDecoder() { iconv_close(cd_); }

  // The text's code units, or nothing when iconv does not map all of it.
  std::optional<std::u16string> Convert(std::string_view text) {
    std::vector<char> out(text.size() * 4 + 8);
    char* in = const_cast<char*>(text.data());
    std::size_t in_left = text.size();
    char* put = out.data();
    std::size_t out_left = out.size();
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd_, &in, &in_left, &put, &out_left) == static_cast<std::size_t>(-1)) return {};
    std::u16string units((out.size() - out_left) / 2, u'\0');
    std::memcpy(units.data(), out.data(), units.size() * 2);
    return units;
  }

 private:
  iconv_t cd_;
};

}  // namespace test
