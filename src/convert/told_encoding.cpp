/*
 * Fills one window from the start of the file, hands it to the detector and turns the verdict into
 * an outcome. Success keeps the outcome's initial status and adds the encoding; doubt and read
 * failures overwrite that status.
 */
#include "convert/told_encoding.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "convert/conversion.h"
#include "convert/file_conversion.h"
#include "convert/file_descriptor.h"
#include "detection/detect.h"

namespace convert {

Outcome TellEncoding(const std::string& path, std::span<const code_pages::Encoding> candidates) {
  struct stat status;
  Outcome outcome;
  const FileDescriptor in(OpenSource(path, status, outcome));
  if (in.get() < 0) return outcome;
  outcome.path = path;
  std::string bytes(kDetectionWindow, '\0');
  std::size_t have = 0;
  bool end = false;
  // A read may return fewer bytes than asked, so reading goes on until the window is full or a
  // read gives 0. A file that exactly fills the window therefore reaches Detect with end false.
  while (have < bytes.size() && !end) {
    const ssize_t got = ::read(in.get(), bytes.data() + have, bytes.size() - have);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      outcome.status = Status::kUnreadable;
      outcome.step = Step::kRead;
      outcome.error = errno;
      return outcome;
    }
    end = got == 0;
    have += static_cast<std::size_t>(got);
  }
  const detection::Verdict verdict =
      detection::Detect(std::string_view(bytes.data(), have), end, candidates);
  if (verdict.Told()) {
    outcome.encoding = verdict.encoding;
  } else {
    outcome.status = Status::kUncertain;
    outcome.doubt = verdict.doubt;
    outcome.between = verdict.between;
  }
  return outcome;
}

}  // namespace convert
