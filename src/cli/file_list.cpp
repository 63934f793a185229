/*
 * Reads a list of names into entries and turns these into conversion jobs. ReadFileList takes in
 * the whole list before splitting it; ListedJobs then cleans each entry with Relative, checks
 * where it really leads and mirrors it under the destination. A bad entry is reported and counted
 * while the rest go on, but a list that fails partway through reading yields no entries at all.
 */
#include "cli/file_list.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "cli/outcome_message.h"
#include "cli/texts.h"
#include "listing/path.h"

namespace cli {
namespace {

// entry's names without empty ones and ".", with each ".." taking the name
// before it away; empty when it climbs above where it starts or is absolute.
std::optional<std::string> Relative(std::string_view entry) {
  if (entry.starts_with('/')) return std::nullopt;
  std::vector<std::string_view> names;
  for (const std::string_view name : listing::NamesOf(entry)) {
    if (name != "..") {
      names.push_back(name);
    } else if (names.empty()) {
      // "a/b/../c" comes out as "a/c"; "a/../../b" drops a, then has no name left to drop and is
      // refused.
      return std::nullopt;
    } else {
      names.pop_back();
    }
  }
  std::string relative;
  for (const std::string_view name : names) {
    if (!relative.empty()) relative += '/';
    relative += name;
  }
  return relative;
}

}  // namespace

std::optional<std::vector<std::string>> ReadFileList(const std::string& path, bool nul) {
  const bool standard_input = path == "-";
  const int fd = standard_input ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  char block[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // close may change errno, which the caller reports.
      const int error = errno;
      if (!standard_input) ::close(fd);
      errno = error;
      return std::nullopt;
    }
    if (got == 0) break;
    bytes.append(block, static_cast<std::size_t>(got));
  }
  if (!standard_input) ::close(fd);
  std::vector<std::string> entries;
  const char separator = nul ? '\0' : '\n';
  for (std::size_t start = 0; start < bytes.size();) {
    // With "a\n\nb", end is 1, then 2 (equal to start, so skipped), then 4, the size, as no
    // separator follows b.
    std::size_t end = bytes.find(separator, start);
    if (end == std::string::npos) end = bytes.size();
    if (end > start) entries.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  return entries;
}

JobList ListedJobs(const std::string& source_folder, const std::string& destination_folder,
                   const std::vector<std::string>& entries, std::string_view mask, bool recursive,
                   bool with_sizes, const NameMap& destination_name, Console& console,
                   int& refused) {
  JobList list;
  const std::optional<std::string> root = listing::RealPath(source_folder);
  for (const std::string& entry : entries) {
    const std::optional<std::string> relative = Relative(entry);
    // An entry that Relative refuses is joined as given, just so the message can name it; the
    // others use the cleaned path, so that the path checked is the one converted.
    const std::string source =
        listing::JoinPath(source_folder, relative ? *relative : std::string(entry));
    // Resolved, links and all, it must still be in SOURCE.
    const std::optional<std::string> real = listing::RealPath(source);
    // An entry that cleans to nothing, such as "a/..", is SOURCE itself and is refused too. One
    // that does not resolve passes here, so that a failing stat below can report its errno.
    if (!relative || relative->empty() || !root || (real && !listing::IsWithin(*real, *root))) {
      console.FileError(source, text::kOutsideSource);
      ++refused;
      continue;
    }
    const std::string& clean = *relative;
    struct stat status;
    if (::stat(source.c_str(), &status) != 0) {
      console.FileError(source, FailureMessage(text::kOpenFailed, errno));
      ++refused;
      continue;
    }
    std::string mirrored;
    // Folder names go through the map as well as the file's own, one at a time, so the map never
    // sees a separator.
    for (const std::string_view name : listing::NamesOf(clean)) {
      if (!mirrored.empty()) mirrored += '/';
      mirrored += destination_name ? destination_name(name) : std::string(name);
    }
    const std::string destination = listing::JoinPath(destination_folder, mirrored);
    if (S_ISDIR(status.st_mode)) {
      JobList folder = ListJobs(source, destination, mask, recursive, with_sizes, destination_name);
      for (FileJob& job : folder.jobs) list.jobs.push_back(std::move(job));
      for (std::string& unreadable : folder.unreadable)
        list.unreadable.push_back(std::move(unreadable));
      continue;
    }
    list.jobs.push_back({source, destination, listing::ParentPath(destination),
                         with_sizes ? static_cast<std::uint64_t>(status.st_size) : 0});
  }
  return list;
}

}  // namespace cli
