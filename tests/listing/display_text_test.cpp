#include "listing/display_text.h"

#include <gtest/gtest.h>

namespace {

// A name that is valid UTF-8 is kept; any other is read as code page 936 (GBK),
// name by name within a path, with U+FFFD for the bytes not valid there either.
TEST(DisplayText, Utf8NamesKeptOthersReadAsGbk) {
  const struct {
    const char* why;
    std::string in, out;
  } cases[] = {
      {"empty", "", ""},
      {"UTF-8", "/tmp/歌词 a.lrc", "/tmp/歌词 a.lrc"},
      {"outside the BMP", "\xF0\x9F\x8E\xB5", "\xF0\x9F\x8E\xB5"},
      {"nothing interpreted", "<b>x</b>\n", "<b>x</b>\n"},
      {"GBK name", "\xC4\xE3\xBA\xC3.txt", "你好.txt"},
      {"GBK among ASCII", "a\xC4\xE3z", "a你z"},
      {"80 is the euro sign",
       "\x80"
       "5.txt",
       "€5.txt"},
      {"trail bytes 40 and FE", "\x81\x40\xFE\xFE", "丂\uE4C5"},
      {"FF is valid in neither", "a\xFF.txt", "a\uFFFD.txt"},
      {"lead byte at the end", "a\xC4", "a\uFFFD"},
      {"lead byte before a byte that is no trail", "\xC4 x\xC4\x7F", "\uFFFD x\uFFFD\x7F"},
      {"a lead byte taken as the trail of another", "\xC4\xC4\xE3", "哪\uFFFD"},
      // Not UTF-8 as a whole, so the whole name is GBK: UTF-8 bytes in it read
      // as GBK too (the familiar garbling), never half one, half the other.
      {"UTF-8 and GBK in one name", "歌词\xC4\xE3", "姝岃瘝你"},
      {"overlong UTF-8", "\xC0\xAF", "蜡"},
      {"UTF-8 surrogate", "\xED\xA0\x80", "頎€"},
      {"UTF-8 cut short", "\xE4\xBD", "浣"},
      // Each name of a path on its own: a GBK name in a UTF-8 folder.
      {"GBK name in a UTF-8 path", "/歌词/\xB8\xE8\xB4\xCA.lrc", "/歌词/歌词.lrc"},
      {"slash never inside a pair", "\xC4/\xE3", "\uFFFD/\uFFFD"},
      // Valid UTF-8 that reads as nonsense ("С˵") and as likely GBK text.
      {"GBK name that is valid UTF-8", "\xD0\xA1\xCB\xB5.txt", "小说.txt"},
      {"in a path", "/歌词/\xD0\xA1\xCB\xB5", "/歌词/小说"},
      {"UTF-8 of another script", "Привет.txt", "Привет.txt"},
      {"UTF-8 Latin", "café.txt", "café.txt"},
      // One character that is as likely either way stays UTF-8.
      {"either way", "\xCE\xA7 1.txt", "\xCE\xA7 1.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(listing::DisplayText(c.in), c.out) << c.why;
}

}  // namespace
