/*
 * Runs a table of masks and names through FileMask and compares how many of the
 * semicolon-separated patterns match each name.
 */
#include "listing/file_mask.h"

#include <gtest/gtest.h>

#include "listing/case_fold.h"

namespace {

TEST(FileMask, CountsMatchingPatterns) {
  const struct {
    const char* mask;
    const char* name;
    int count;
  } cases[] = {
      {"*.txt;*.lrc;*.ini", "a.txt", 1},
      {"*.txt;*.lrc;*.ini", "b.LRC", 1},
      {"*.txt;*.lrc;*.ini", "C.Ini", 1},
      {"*.txt;*.lrc;*.ini", "d.doc", 0},
      {"*.txt;*.lrc;*.ini", "txt", 0},
      {"*.txt;*.lrc;*.ini", "a.txt.bak", 0},
      {"*.txt;*.lrc;*.ini", "歌词.lrc", 1},
      {"*.txt;*.lrc;*.ini", "\xC4\xE3.txt", 1},  // not UTF-8
      {"*.*", "README", 1},
      {"*.*", "a.b.c", 1},
      {"a*.*", "abc", 1},
      {"a*.*", "bc", 0},
      {"*.txt;a*", "a.txt", 2},
      {"*.txt;;", "a.txt", 1},
      {"?.txt", "a.txt", 1},
      {"?.txt", "ab.txt", 0},
      {"?.txt", "你.txt", 1},  // one character, three bytes
      {"*Ä*", "xäy", 1},
      {"", "a", 0},
  };
  for (const auto& c : cases) {
    // Only the name is folded here, so "*Ä*" can match "xäy" only if FileMask folds its own
    // patterns. The result is a count, not a yes or no: "a.txt" fits both patterns of "*.txt;a*"
    // and gives 2.
    EXPECT_EQ(listing::FileMask(c.mask).MatchCount(listing::FoldCase(c.name)), c.count)
        << c.mask << " " << c.name;
  }
}

}  // namespace
