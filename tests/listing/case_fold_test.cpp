// Letter case folded as Unicode's simple case folding does, which is what Qt's
// QChar::toCaseFolded gives too.

#include "listing/case_fold.h"

#include <gtest/gtest.h>

#ifdef QUILLMERE_HAVE_QT_ORACLE
#include <QChar>
#endif

namespace {

TEST(CaseFold, FoldsCharactersAndKeepsInvalidBytesApart) {
  const struct {
    std::string name;
    std::u32string folded;
  } cases[] = {
      {"Song.LRC", U"song.lrc"},
      {"ÄÖÜ", U"äöü"},
      {"\u212A", U"k"},       // Kelvin sign
      {"\u1E9E", U"\u00DF"},  // capital sharp s
      {"\u0130", U"\u0130"},  // no simple folding
      {"ΣΑΣ", U"σασ"},
      {"歌词", U"歌词"},
      {"\xC4\xE3", U"\xDCC4\xDCE3"},  // not UTF-8: each byte stands for itself
  };
  for (const auto& c : cases) EXPECT_EQ(listing::FoldCase(c.name), c.folded) << c.name;
}

#ifdef QUILLMERE_HAVE_QT_ORACLE
TEST(CaseFold, AgreesWithQtOnEveryCodePoint) {
  int differences = 0;
  for (char32_t code = 0; code <= 0x10FFFF; ++code) {
    if (code >= 0xD800 && code <= 0xDFFF) continue;
    if (listing::FoldCase(code) != QChar::toCaseFolded(code) && ++differences <= 5) {
      ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(code);
    }
  }
  EXPECT_EQ(differences, 0);
}
#endif

}  // namespace
