// Every encoding through the conversion's one entry, DecodeText: a text split
// between two blocks at every offset decodes as the whole text does, and what
// it replaces is counted once.

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <string>
#include <vector>

#include "code_pages/text_decoder.h"
#include "support/first_difference.h"
#include "support/iconv_decoder.h"

namespace {

using code_pages::Encoding;

// text (UTF-8) in the encoding iconv calls to.
std::string Iconv(const char* to, const std::string& text) {
  const iconv_t cd = iconv_open(to, "UTF-8");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << to;
  std::string out(text.size() * 4 + 8, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t in_left = text.size();
  char* put = out.data();
  std::size_t out_left = out.size();
  EXPECT_NE(iconv(cd, &in, &in_left, &put, &out_left), static_cast<std::size_t>(-1)) << to;
  iconv_close(cd);
  out.resize(out.size() - out_left);
  return out;
}

std::u16string Utf16(const std::string& text) {
  return test::IconvDecoder("UTF-8").Convert(text).value_or(u"<iconv refused it>");
}

struct EncodingCase {
  const char* name;
  Encoding encoding;
  const char* iconv_name;
  const char* text;      // UTF-8, all of which the encoding has
  const char* broken;    // bytes it does not map, put after each of two copies of text
  std::size_t replaced;  // the units broken gives
  const char* tail;      // a character the end cuts off, at the very end: one unit
};
void PrintTo(const EncodingCase& c, std::ostream* out) { *out << c.name; }

class EveryEncoding : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(EveryEncoding, SplitAtEveryOffsetDecodesAsTheWhole) {
  const EncodingCase& c = GetParam();
  const std::string valid = Iconv(c.iconv_name, c.text);
  const std::string text = valid + c.broken + valid + c.broken + c.tail;

  std::u16string whole(text.size(), u'\0');
  const code_pages::Decoded all = code_pages::DecodeText(c.encoding, text, true, whole.data());
  ASSERT_EQ(all.read, text.size());
  whole.resize(all.written);
  EXPECT_EQ(all.replaced, 2 * c.replaced + 1);
  // The valid text as iconv reads it.
  std::u16string start(valid.size(), u'\0');
  start.resize(code_pages::DecodeText(c.encoding, valid, true, start.data()).written);
  EXPECT_PRED_FORMAT2(test::SameSequence, start, Utf16(c.text));
  EXPECT_EQ(all.four_byte_sequences, c.encoding == Encoding::kCp936 ? 2u : 0u);

  for (std::size_t split = 0; split <= text.size(); ++split) {
    std::u16string units(text.size(), u'\0');
    const code_pages::Decoded first = code_pages::DecodeText(
        c.encoding, std::string_view(text).substr(0, split), false, units.data());
    ASSERT_LE(split - first.read, 3u) << "held back more than a character at " << split;
    const code_pages::Decoded rest = code_pages::DecodeText(
        c.encoding, std::string_view(text).substr(first.read), true, units.data() + first.written);
    units.resize(first.written + rest.written);
    ASSERT_EQ(units, whole) << "split at " << split;
    ASSERT_EQ(first.replaced + rest.replaced, all.replaced) << "split at " << split;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EveryEncoding,
    ::testing::Values(
        // A four-byte GB18030 sequence is two unmapped pairs in code page 936.
        EncodingCase{"Cp936", Encoding::kCp936, "CP936", "歌词 [00:12.50] 小说，第一章\r\n",
                     "\x81\x30\x81\x30", 2, "\xC4"},
        EncodingCase{"Gb18030", Encoding::kGb18030, "GB18030", "笑脸😀和𠀀 [00:01] ︐\r\n",
                     "\x80\xFF", 2, "\x81\x30\x81"},
        EncodingCase{"Cp950", Encoding::kCp950, "CP950", "舊檔案，繁體中文 [00:12]\r\n", "\xA3\xC0",
                     1, "\xA4"},
        EncodingCase{"Cp932", Encoding::kCp932, "CP932", "歌詞・カタカナ ｶﾀｶﾅ [00:12]\r\n",
                     "\x85\x40", 1, "\x81"},
        EncodingCase{"Cp949", Encoding::kCp949, "CP949", "가사 한국어 [00:12]\r\n", "\xC9\x20", 1,
                     "\xB0"},
        EncodingCase{"Utf8", Encoding::kUtf8, "UTF-8", "歌词😀 ascii\r\n", "\xE6\xAD", 1,
                     "\xF0\x9F"},
        EncodingCase{"Utf16Le", Encoding::kUtf16Le, "UTF-16LE", "歌词😀 ascii\r\n", "\x3D\xD8", 1,
                     "A"},
        EncodingCase{"Utf16Be", Encoding::kUtf16Be, "UTF-16BE", "歌词😀 ascii\r\n", "\xD8\x3D", 1,
                     "A"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
