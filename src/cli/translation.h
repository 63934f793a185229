// The command's texts in the user's language: written in English, translated
// through gettext's catalog of the domain "quillmere-convert", chosen as
// gettext chooses (LANGUAGE, LC_ALL, LC_MESSAGES, LANG).
#pragma once

#include <string>
#include <string_view>

// Marks a text for the catalog (xgettext -kN_); it is translated where it is used.
#define N_(english) english

namespace cli {

// english in the user's language.
const char* Translated(const char* english);

// A text of the command: its English words, shown translated wherever it is
// used as a string.
struct Text {
  const char* english;
  operator const char*() const { return Translated(english); }
  operator std::string_view() const { return Translated(english); }
  std::string str() const { return Translated(english); }
};

inline std::string operator+(const Text& text, const std::string& more) {
  return text.str() + more;
}
inline std::string operator+(const std::string& before, const Text& text) {
  return before + text.str();
}

// Binds the domain to its catalogs: beside the program (../share/locale from
// where it runs, as installed and as built), else the installed locale folder.
void SetUpTranslations();

}  // namespace cli
