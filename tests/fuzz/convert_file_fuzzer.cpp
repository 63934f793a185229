// ConvertFileToUnicode on an arbitrary file. A file that begins with FF FE or
// FE FF is refused: result -1, exactly the path-and-"是unicode文件" notice, and no
// destination (an existing one left as it was). Any other file converts: result
// 0, no notice, and a destination that is FF FE and then the reference decoder's
// output little-endian. The source is never changed and nothing else appears.
// Inputs of odd length find an existing destination of the same name.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "code_pages/code_page_936.h"
#include "convert/convert_file.h"
#include "convert/message_box.h"

namespace {

const std::string kOldDestination = "an older destination";

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "ConvertFileToUnicode: %s\n", what.c_str());
  std::abort();
}

void Check(bool ok, const std::string& what) {
  if (!ok) Fail(what);
}

void WriteWhole(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  Check(fd >= 0, "cannot create " + path);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    Check(put > 0 || errno == EINTR, "cannot write " + path);
    if (put > 0) done += static_cast<std::size_t>(put);
  }
  Check(::close(fd) == 0, "cannot close " + path);
}

// The whole content of path, or false when there is no such file.
bool ReadWhole(const std::string& path, std::string& bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bytes.clear();
  char block[65536];
  for (;;) {
    const ssize_t got = ::read(fd, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    Check(got >= 0, "cannot read " + path);
    if (got == 0) break;
    bytes.append(block, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return true;
}

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  Check(dir != nullptr, "cannot list " + folder);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

// A folder of its own for the whole run, with the source and the destination.
struct Scratch {
  Scratch() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/quillmere-fuzz-XXXXXX";
    Check(::mkdtemp(pattern.data()) != nullptr, "mkdtemp failed");
    folder = pattern;
    source = folder + "/in.txt";
    destination = folder + "/out.txt";
  }
  ~Scratch() {
    ::unlink(source.c_str());
    ::unlink(destination.c_str());
    ::rmdir(folder.c_str());
  }
  std::string folder, source, destination;
};

std::vector<std::pair<std::string, std::string>> notices;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  convert::SetMessageBoxHandler([](const std::string& text, const std::string& caption) {
    notices.emplace_back(text, caption);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Scratch scratch;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  WriteWhole(scratch.source, bytes);
  const bool existing = size % 2 == 1;
  if (existing) {
    WriteWhole(scratch.destination, kOldDestination);
  } else {
    ::unlink(scratch.destination.c_str());
  }
  notices.clear();

  const int result = ConvertFileToUnicode(scratch.source, scratch.destination);

  std::string notice_list;
  for (const auto& [text, caption] : notices) notice_list += " [" + caption + ": " + text + "]";
  const bool marked =
      size >= 2 && ((data[0] == 0xFF && data[1] == 0xFE) || (data[0] == 0xFE && data[1] == 0xFF));
  std::string destination;
  const bool has_destination = ReadWhole(scratch.destination, destination);
  if (marked) {
    Check(result == -1, "a file with a UTF-16 mark was not refused");
    Check(notices.size() == 1 && notices[0].first == scratch.source + "\n是unicode文件" &&
              notices[0].second == "提示",
          "wrong notices for a refused file:" + notice_list);
    Check(existing ? has_destination && destination == kOldDestination : !has_destination,
          existing ? "a refusal changed the existing destination" : "a refusal left a destination");
  } else {
    Check(result == 0, "result " + std::to_string(result) + " with notices:" + notice_list);
    Check(notices.empty(), "notices after a success:" + notice_list);
    const std::size_t count = cp936::DecodeScalar(bytes, nullptr, 0);
    std::u16string units(count, u'\0');
    cp936::DecodeScalar(bytes, units.data(), count);
    std::string expected = "\xFF\xFE";
    for (const char16_t unit : units) {
      expected += static_cast<char>(unit & 0xFF);
      expected += static_cast<char>(unit >> 8);
    }
    Check(has_destination && destination == expected, "the destination is not FF FE + the text");
  }

  std::string source;
  Check(ReadWhole(scratch.source, source) && source == bytes, "the source changed");
  const std::size_t entries = Names(scratch.folder).size();
  Check(entries == (has_destination ? 2u : 1u),
        "the folder holds " + std::to_string(entries) + " entries");
  return 0;
}
