// A fresh directory for one test, removed with everything in it afterwards, and
// small helpers to put files into it and read them back.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace test {

class TempDir {
 public:
  TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();

  const std::string& path() const { return path_; }
  // path() + "/" + name
  std::string operator/(std::string_view name) const;

 private:
  std::string path_;
};

void WriteFile(const std::string& path, std::string_view bytes);
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);  // anything under path, links not followed

// Names of the entries of a directory, sorted.
std::string ListDirectory(const std::string& path);

// Every regular file directly in a directory, by name, with its bytes: compare two
// of these to prove a folder unchanged.
std::map<std::string, std::string> FolderContents(const std::string& path);

}  // namespace test
