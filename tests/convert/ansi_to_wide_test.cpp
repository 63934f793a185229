// AnsiToWide is the code page 936 decoder: count mode, fill mode, a capacity
// that runs short, and a missing output.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "convert/convert_file.h"

namespace {

TEST(AnsiToWide, DecodesCodePage936) {
  const std::string text = "a\xC4\xE3\x80 \xC4";  // a, 你, €, space, a lone lead byte
  const std::u16string expected = u"a\u4F60\u20AC ?";
  EXPECT_EQ(AnsiToWide(text, nullptr, 0), expected.size());
  for (std::size_t capacity = 1; capacity <= expected.size() + 1; ++capacity) {
    std::u16string out(expected.size() + 2, u'#');
    const std::size_t written = AnsiToWide(text, out.data(), capacity);
    ASSERT_EQ(written, std::min(capacity, expected.size())) << "capacity " << capacity;
    EXPECT_EQ(out.substr(0, written), expected.substr(0, written)) << "capacity " << capacity;
    EXPECT_EQ(out.substr(written), std::u16string(out.size() - written, u'#'))
        << "capacity " << capacity << ": wrote past the units it returned";
  }
  EXPECT_EQ(AnsiToWide(text, nullptr, 3), 0u);
}

}  // namespace
