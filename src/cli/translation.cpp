/*
 * Binds a gettext domain to a catalog folder, then looks texts up by their English words, which
 * come back unchanged when no translation is found.
 */
#include "cli/translation.h"

#include <libintl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace cli {
namespace {

constexpr const char* kDomain = "quillmere-convert";

// The folder of the catalogs beside the program that runs.
std::string LocaleFolderBeside() {
  char self[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return {};
  // readlink writes no ending NUL, so the returned length bounds the string.
  std::string path(self, static_cast<std::size_t>(length));
  // /opt/bin/tool becomes /opt/bin, giving /opt/bin/../share/locale.
  path = path.substr(0, path.rfind('/'));
  return path + "/../share/locale";
}

}  // namespace

const char* Translated(const char* english) { return ::dgettext(kDomain, english); }

void SetUpTranslations() {
  std::string folder = LocaleFolderBeside();
  struct stat status;
  // Empty when the program's own path could not be read.
  if (folder.empty() || ::stat(folder.c_str(), &status) != 0) folder = QUILLMERE_LOCALEDIR;
  ::bindtextdomain(kDomain, folder.c_str());
  ::bind_textdomain_codeset(kDomain, "UTF-8");
}

}  // namespace cli
