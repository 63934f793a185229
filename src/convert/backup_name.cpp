/*
 * Works out backup names from a path and from what its folder holds, reading directories but
 * creating, renaming and removing nothing. The numbered forms rest on one parser, NumberOf, so the
 * next name, the newest backup and the list to rename agree on what a numbered backup is. Nothing
 * is kept between calls: an answer holds for the folder as it was when read.
 */
#include "convert/backup_name.h"

#include <dirent.h>
#include <sys/stat.h>

#include <array>
#include <cstdlib>
#include <utility>

#include "listing/path.h"

namespace convert {
namespace {

// The number N of a name that is base followed by ".~N~", or 0.
unsigned long NumberOf(std::string_view name, std::string_view base) {
  if (name.size() < base.size() + 4 || !name.starts_with(base)) return 0;
  std::string_view rest = name.substr(base.size());
  if (!rest.starts_with(".~") || !rest.ends_with('~')) return 0;
  // ".~12~" loses its first two characters and its last, which leaves "12".
  rest = rest.substr(2, rest.size() - 3);
  // Nine digits fit a 32-bit unsigned long, and refusing a leading 0 leaves 0 free to mean no
  // match.
  if (rest.empty() || rest.size() > 9 || rest.front() == '0') return 0;
  unsigned long number = 0;
  for (const char c : rest) {
    if (c < '0' || c > '9') return 0;
    number = number * 10 + static_cast<unsigned long>(c - '0');
  }
  return number;
}

// The highest N of the numbered backups of path (0: none).
unsigned long HighestNumber(const std::string& path) {
  const std::string folder = listing::ParentPath(path);
  const std::string base = listing::BaseName(path);
  DIR* const dir = ::opendir(folder.c_str());
  // A folder that cannot be read counts as having no numbered backups.
  if (dir == nullptr) return 0;
  unsigned long highest = 0;
  while (const dirent* entry = ::readdir(dir)) {
    highest = std::max(highest, NumberOf(entry->d_name, base));
  }
  ::closedir(dir);
  return highest;
}

bool Exists(const std::string& path) {
  // lstat does not follow links, so a dangling link counts as there.
  struct stat status;
  return ::lstat(path.c_str(), &status) == 0;
}

}  // namespace

std::optional<BackupControl> FindBackupControl(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, BackupControl>, 8> kNames{{
      {"none", BackupControl::kNone},
      {"off", BackupControl::kNone},
      {"simple", BackupControl::kSimple},
      {"never", BackupControl::kSimple},
      {"existing", BackupControl::kExisting},
      {"nil", BackupControl::kExisting},
      {"numbered", BackupControl::kNumbered},
      {"t", BackupControl::kNumbered},
  }};
  if (name.empty()) return std::nullopt;
  std::optional<BackupControl> found;
  // An exact word wins at once; a mere start has to be held against the rest of the table. "ni"
  // fits nil alone, while "n" fits none and then never, whose controls differ.
  for (const auto& [word, control] : kNames) {
    if (word == name) return control;
    if (!word.starts_with(name)) continue;
    if (found && *found != control) return std::nullopt;  // ambiguous
    found = control;
  }
  return found;
}

BackupControl DefaultBackupControl() {
  const char* const name = std::getenv("VERSION_CONTROL");
  if (name == nullptr || *name == '\0') return BackupControl::kExisting;
  // An unknown or ambiguous value falls back to existing instead of failing.
  return FindBackupControl(name).value_or(BackupControl::kExisting);
}

std::string DefaultBackupSuffix() {
  const char* const suffix = std::getenv("SIMPLE_BACKUP_SUFFIX");
  const std::string_view given = suffix ? suffix : "";
  // A slash would turn the backup's name into a path in another folder.
  if (given.empty() || given.find('/') != std::string_view::npos) return "~";
  return std::string(given);
}

std::string NextBackupName(const std::string& path, BackupControl control,
                           std::string_view suffix) {
  if (control == BackupControl::kNone) return {};
  // Simple needs no look at the folder. For existing, 0 leads to the suffix below and 3 gives
  // ".~4~"; numbered starts at ".~1~".
  const unsigned long highest = control == BackupControl::kSimple ? 0 : HighestNumber(path);
  if (control == BackupControl::kNumbered || highest > 0) {
    return path + ".~" + std::to_string(highest + 1) + "~";
  }
  return path + std::string(suffix);
}

std::string NewestBackup(const std::string& path, BackupControl control, std::string_view suffix) {
  if (control == BackupControl::kNone) return {};
  if (control != BackupControl::kSimple) {
    if (const unsigned long highest = HighestNumber(path)) {
      return path + ".~" + std::to_string(highest) + "~";
    }
    // Numbered does not settle for a simple backup; existing does.
    if (control == BackupControl::kNumbered) return {};
  }
  std::string simple = path + std::string(suffix);
  return Exists(simple) ? simple : std::string();
}

std::vector<std::pair<std::string, std::string>> BackupsRenamed(const std::string& path,
                                                                const std::string& renamed,
                                                                std::string_view suffix) {
  std::vector<std::pair<std::string, std::string>> backups;
  // With an empty suffix, path would be listed as its own backup.
  if (!suffix.empty() && Exists(path + std::string(suffix))) {
    backups.emplace_back(path + std::string(suffix), renamed + std::string(suffix));
  }
  const std::string base = listing::BaseName(path);
  DIR* const dir = ::opendir(listing::ParentPath(path).c_str());
  if (dir == nullptr) return backups;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (NumberOf(name, base) == 0) continue;
    // The ending is kept as found, so a.~3~ becomes b.~3~.
    const std::string ending(name.substr(base.size()));
    backups.emplace_back(path + ending, renamed + ending);
  }
  ::closedir(dir);
  return backups;
}

bool IsBackupOfAnother(const std::string& folder, std::string_view name, std::string_view suffix) {
  std::string_view base;
  if (!suffix.empty() && name.size() > suffix.size() && name.ends_with(suffix)) {
    base = name.substr(0, name.size() - suffix.size());
    if (Exists(listing::JoinPath(folder, std::string(base)))) return true;
  }
  // Also reached when the suffix matched but its base is missing: with "~", a.~1~ is first tried
  // as a.~1 and only here as a. The last ".~" counts, so a.~1~.~2~ belongs to a.~1~.
  const std::size_t mark = name.rfind(".~");
  if (mark == std::string_view::npos || mark == 0) return false;
  base = name.substr(0, mark);
  return NumberOf(name, base) > 0 && Exists(listing::JoinPath(folder, std::string(base)));
}

}  // namespace convert
