#include "listing/display_text.h"

#include <gtest/gtest.h>

namespace {

TEST(DisplayText, KeepsValidUtf8AndReplacesEveryInvalidByte) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"/tmp/歌词 a.lrc", "/tmp/歌词 a.lrc"},
      {"a\xC4\xE3z", "a\uFFFD\uFFFDz"},                  // GBK bytes in a name
      {"\xC0\xAF", "\uFFFD\uFFFD"},                      // overlong
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},            // surrogate
      {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xE4\xBD", "\uFFFD\uFFFD"},                      // cut short
      {"\xF0\x9F\x8E\xB5", "\xF0\x9F\x8E\xB5"},          // outside the BMP
      {"<b>x</b>\n", "<b>x</b>\n"},                      // nothing interpreted
  };
  for (const auto& c : cases) EXPECT_EQ(listing::DisplayText(c.in), c.out) << c.in;
}

}  // namespace
