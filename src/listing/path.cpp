/*
 * Takes paths apart, joins them and resolves them, as bytes throughout. CleanPath, JoinPath,
 * BaseName, ParentPath, IsWithin and NamesOf work on the text without looking at the files named,
 * while KernelPath, RealPath and ResolveLinks consult the file system where links matter. A
 * relative path given to CleanPath or KernelPath is taken from the current directory.
 */
#include "listing/path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <vector>

namespace listing {
namespace {

std::string CurrentDirectory() {
  std::string buffer(4096, '\0');
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    // ERANGE means the buffer is too small, and it is doubled; any other failure falls back to the
    // root.
    if (errno != ERANGE) return "/";
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(std::char_traits<char>::length(buffer.c_str()));
  return buffer;
}

}  // namespace

// Works on the text alone, so ".." removes the name before it even if that is a link:
// "/a/./b/../c/" becomes "/a/c". At the root ".." has nothing to remove and is dropped.
std::string CleanPath(std::string_view path) {
  std::string absolute(path);
  if (absolute.empty() || absolute[0] != '/') absolute = JoinPath(CurrentDirectory(), absolute);

  std::vector<std::string_view> parts;
  std::string_view rest = absolute;
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string clean;
  for (const auto part : parts) (clean += '/') += part;
  return clean.empty() ? "/" : clean;
}

// Resolves the path up to its last ".." through the file system, because ".." after a link leads
// to the parent of the link's target. With "/link" pointing to "/d/e", "/link/../x" becomes
// "/d/x", where CleanPath would give "/x". Links after the last ".." stay unresolved.
std::string KernelPath(std::string_view path) {
  std::string absolute(path);
  if (absolute.empty() || absolute[0] != '/') absolute = JoinPath(CurrentDirectory(), absolute);
  // The end of the last ".." component, if any.
  std::size_t end = std::string::npos;
  for (std::size_t at = absolute.find(".."); at != std::string::npos;
       at = absolute.find("..", at + 1)) {
    // Only a whole component counts, not the dots in "a..b". The leading "/" keeps at - 1 within
    // the string.
    const bool starts = absolute[at - 1] == '/';
    const bool ends = at + 2 == absolute.size() || absolute[at + 2] == '/';
    if (starts && ends) end = at + 2;
  }
  if (end == std::string::npos) return CleanPath(absolute);
  const std::optional<std::string> resolved = RealPath(absolute.substr(0, end));
  // Returned with its ".." kept, since removing it as text could name a different file.
  if (!resolved) return absolute;
  return CleanPath(JoinPath(*resolved, absolute.substr(end)));
}

std::string JoinPath(std::string_view directory, std::string_view name) {
  std::string joined(directory);
  if (joined.empty() || joined.back() != '/') joined += '/';
  joined += name;
  return joined;
}

std::string BaseName(std::string_view path) {
  if (path == "/") return "/";
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string ParentPath(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  return slash == 0 ? "/" : std::string(path.substr(0, slash));
}

bool IsWithin(std::string_view path, std::string_view folder) {
  if (folder == "/") return path.starts_with('/');
  // The character after the prefix must be "/", so "/ab" is not within "/a".
  return path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

std::optional<std::string> RealPath(const std::string& path) {
  // Given a null buffer, realpath allocates the result, which must be released with free.
  const std::unique_ptr<char, decltype(&::free)> real(::realpath(path.c_str(), nullptr), ::free);
  if (!real) return std::nullopt;
  return std::string(real.get());
}

// Follows links only at the last component, one at a time, so the path returned may name something
// that does not exist yet. A chain of more than 40 links, or a loop, gives nothing.
std::optional<std::string> ResolveLinks(const std::string& path, struct stat* found) {
  constexpr int kMostLinks = 40;  // as the kernel follows them
  std::string at = path;
  for (int links = 0; links <= kMostLinks; ++links) {
    struct stat status;
    // Nothing there, or nothing that can be looked at: what opens it says why.
    if (::lstat(at.c_str(), &status) != 0) {
      if (found) *found = {};
      return at;
    }
    if (!S_ISLNK(status.st_mode)) {
      if (found) *found = status;
      return at;
    }
    // The size reported for a link can be 0, as under /proc, hence the minimum. The extra byte
    // shows truncation: a completely filled buffer may hold a cut target and is refused.
    std::string target(std::max<std::size_t>(static_cast<std::size_t>(status.st_size), 4095) + 1,
                       '\0');
    const ssize_t length = ::readlink(at.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<std::size_t>(length) >= target.size()) return std::nullopt;
    target.resize(static_cast<std::size_t>(length));
    // A relative target starts from the link's own folder: "/a/l" pointing to "b" leads to "/a/b".
    at = target.starts_with('/') ? target : JoinPath(ParentPath(at), target);
  }
  return std::nullopt;
}

// The names are views into path, which must outlive them. A ".." is kept as a name.
std::vector<std::string_view> NamesOf(std::string_view path) {
  std::vector<std::string_view> names;
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    const std::string_view name = path.substr(start, slash - start);
    start = slash + 1;
    if (!name.empty() && name != ".") names.push_back(name);
  }
  return names;
}

}  // namespace listing
