/*
 * Gives a test its own directory and the helpers to fill and inspect it. The constructor makes it
 * under a unique name, and the destructor removes it and ignores errors. WriteFile and ReadFile
 * report trouble as a gtest failure and let the test run on, whereas ListDirectory and
 * FolderContents throw when the folder cannot be opened.
 */
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace test {

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. mkdtemp replaces the X's in place, so the pattern must be a
  // writable string that ends in them.
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/quillmere-test-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Make everything writable again so nothing is left behind.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // is_directory follows links, so the second test keeps a link from changing the mode of a
    // folder outside the tree. The rights are added before the iterator's next step enters the
    // folder, which it could not open without them.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
  }
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::operator/(std::string_view name) const {
  return path_ + "/" + std::string(name);
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.good()) ADD_FAILURE() << "cannot write " << path;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) ADD_FAILURE() << "cannot read " << path;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& path) {
  struct stat status;
  // lstat does not follow links, so a dangling link exists too.
  return ::lstat(path.c_str(), &status) == 0;
}

std::string ListDirectory(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path)) {
    names.push_back(entry.path().filename().string());
  }
  // The iterator promises no order; sorted, the entries b and a give "a b".
  std::sort(names.begin(), names.end());
  std::string joined;
  for (const auto& name : names) joined += (joined.empty() ? "" : " ") + name;
  return joined;
}

std::map<std::string, std::string> FolderContents(const std::string& path) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : std::filesystem::directory_iterator(path)) {
    // This test follows links, so a link to a regular file is included with its target's bytes.
    if (entry.is_regular_file())
      contents[entry.path().filename().string()] = ReadFile(entry.path());
  }
  return contents;
}

}  // namespace test
