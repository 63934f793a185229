// Tells the encoding of each file named on standard input, as -f auto decides
// it, for the accuracy benchmark (detection_accuracy.sh):
//
//   detect_files [-0] [--candidates NAME,NAME,...] <PATHS
//
// Paths come one a line, or with -0 each ended by a NUL byte (as find -print0
// writes them). Each file is read whole and given to detection::Detect as all
// of its text, among the candidates (names as -f takes them; by default utf-8,
// cp936, gb18030, cp950), and a line "PATH<TAB>NAME" is written for it, NAME
// the encoding decided on, or "PATH<TAB>uncertain" when the encoding cannot be
// told; with -0 each of those ends with a NUL byte instead of a line break.
// A file that cannot be read is named on standard error, and the exit status
// is then 1.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "code_pages/encoding.h"
#include "detection/detect.h"

namespace {

using code_pages::Encoding;

// Reads the file at path whole into text, reusing its room. False (errno set)
// when it cannot be opened or read.
bool ReadWhole(const std::string& path, std::string& text) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return false;
  }
  // The size is a hint: a file that grows or shrinks meanwhile is read to its end.
  text.resize(status.st_size > 0 ? static_cast<std::size_t>(status.st_size) + 1 : 4096);
  std::size_t have = 0;
  while (true) {
    if (have == text.size()) text.resize(text.size() * 2);
    const ssize_t got = ::read(fd, text.data() + have, text.size() - have);
    if (got < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      errno = error;
      return false;
    }
    if (got == 0) break;
    have += static_cast<std::size_t>(got);
  }
  ::close(fd);
  text.resize(have);
  return true;
}

// The encodings named in list, separated by commas; nothing when one of them
// is not an encoding (named on standard error).
std::optional<std::vector<Encoding>> ParseCandidates(std::string_view list) {
  std::vector<Encoding> candidates;
  while (true) {
    const std::size_t comma = list.find(',');
    const std::string_view name = list.substr(0, comma);
    const std::optional<Encoding> encoding = code_pages::FindEncoding(name);
    if (!encoding) {
      std::fprintf(stderr, "detect_files: no encoding is called \"%.*s\"\n",
                   static_cast<int>(name.size()), name.data());
      return std::nullopt;
    }
    candidates.push_back(*encoding);
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return candidates;
}

int Usage() {
  std::fprintf(stderr, "usage: detect_files [-0] [--candidates NAME,NAME,...] <PATHS\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  char end = '\n';
  std::vector<Encoding> candidates(detection::DefaultCandidates().begin(),
                                   detection::DefaultCandidates().end());
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "-0") {
      end = '\0';
    } else if (argument == "--candidates" && i + 1 < argc) {
      std::optional<std::vector<Encoding>> parsed = ParseCandidates(argv[++i]);
      if (!parsed) return 2;
      candidates = std::move(*parsed);
    } else if (argument.starts_with("--candidates=")) {
      std::optional<std::vector<Encoding>> parsed =
          ParseCandidates(argument.substr(std::strlen("--candidates=")));
      if (!parsed) return 2;
      candidates = std::move(*parsed);
    } else {
      return Usage();
    }
  }

  // Output in large blocks: there is a line for each of many small files.
  static char output_buffer[1 << 16];
  std::setvbuf(stdout, output_buffer, _IOFBF, sizeof output_buffer);

  int status = 0;
  char* line = nullptr;
  std::size_t room = 0;
  std::string path;
  std::string text;
  for (ssize_t got; (got = ::getdelim(&line, &room, end, stdin)) >= 0;) {
    path.assign(line, static_cast<std::size_t>(got));
    if (!path.empty() && path.back() == end) path.pop_back();
    if (path.empty()) continue;
    if (!ReadWhole(path, text)) {
      std::fprintf(stderr, "detect_files: cannot read %s: %s\n", path.c_str(),
                   std::strerror(errno));
      status = 1;
      continue;
    }
    const detection::Verdict verdict = detection::Detect(text, true, candidates);
    const std::string_view name =
        verdict.Told() ? code_pages::NameOf(verdict.encoding) : std::string_view("uncertain");
    std::fwrite(path.data(), 1, path.size(), stdout);
    std::putchar('\t');
    std::fwrite(name.data(), 1, name.size(), stdout);
    std::putchar(end);
  }
  std::free(line);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "detect_files: cannot write the results: %s\n", std::strerror(errno));
    return 1;
  }
  return status;
}
