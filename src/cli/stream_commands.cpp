// The streaming conversions: standard input into standard output (the filter
// "- -") or into a file, and a file onto standard output.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/commands.h"
#include "cli/filter.h"
#include "cli/interrupt.h"
#include "cli/is_folder.h"
#include "cli/texts.h"
#include "cli/unicode_check.h"
#include "convert/destination_file.h"
#include "convert/file_descriptor.h"
#include "convert/notices.h"
#include "listing/path.h"

namespace cli {
namespace {

constexpr const char* kStandardStream = "-";

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The exit status of a stream's conversion, after saying what went wrong.
int Report(StreamResult result, const std::string& source, const std::string& destination,
           Console& console) {
  switch (result) {
    case StreamResult::kConverted:
      return 0;
    case StreamResult::kUnicode:
      console.FileError(source, notice::kAlreadyUnicode);
      return 1;
    case StreamResult::kReadFailed:
      console.FileError(source, notice::kReadFailed);
      return 1;
    case StreamResult::kCreateFailed:
      console.FileError(destination, notice::kCreateFailed);
      return 1;
    case StreamResult::kWriteFailed:
      console.FileError(destination, notice::kWriteFailed);
      return 1;
    case StreamResult::kStopped:
      return StopStatus();
  }
  return 1;
}

int PrintPlan(const std::string& source, const std::string& destination) {
  return PrintPlan(std::vector<FileJob>{FileJob{source, destination, {}, 0}});
}

// Standard input into the file at path, which is never left partial: the
// routine's checks and lock hold (convert/destination_file.h: the input itself, a
// file without write permission, a FIFO or a device, another conversion writing it).
int ConvertStandardInputToFile(const std::string& path, bool sync, Console& console) {
  struct stat input {};
  if (::fstat(STDIN_FILENO, &input) != 0) input = {};
  convert::DestinationFile destination;
  const auto open_output = [&]() -> int {
    return destination.Open(path, input) ? destination.fd() : -1;
  };
  StreamResult result = ConvertStream(STDIN_FILENO, open_output);
  if (destination.fd() < 0) return Report(result, kStandardStream, path, console);

  if (result == StreamResult::kConverted && sync && ::syncfs(destination.fd()) != 0) {
    result = StreamResult::kWriteFailed;
  }
  if (result != StreamResult::kConverted) {
    destination.Discard();
  } else if (!destination.Keep()) {
    result = StreamResult::kWriteFailed;
  }
  return Report(result, kStandardStream, path, console);
}

}  // namespace

int ConvertStandardInput(const Options& options, Console& console) {
  if (options.destination == kStandardStream) {
    if (options.dry_run) return PrintPlan(kStandardStream, kStandardStream);
    return Report(ConvertStream(STDIN_FILENO, [] { return STDOUT_FILENO; }), kStandardStream,
                  kStandardStream, console);
  }
  const std::string destination = listing::CleanPath(options.destination);
  if (IsFolder(destination)) {
    console.UsageError(text::kWithFolder);
    return 2;
  }
  if (options.dry_run) return PrintPlan(kStandardStream, destination);
  return ConvertStandardInputToFile(destination, options.sync, console);
}

int ConvertFileToStandardOutput(const std::string& source, const Options& options,
                                Console& console) {
  if (options.dry_run) return PrintPlan(source, kStandardStream);
  if (options.skip_unicode && IsAlreadyUnicode(source)) {
    console.FileError(source, text::kSkipped);
    return 0;
  }
  const convert::FileDescriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  struct stat input, output;
  if (in.get() < 0 || ::fstat(in.get(), &input) != 0) {
    console.FileError(source, notice::kFileMissing);
    return 2;
  }
  // Standard output onto the source itself ("... a.txt - >> a.txt") is refused.
  const bool onto_source = ::fstat(STDOUT_FILENO, &output) == 0 && SameFile(input, output);
  return Report(ConvertStream(in.get(), [&] { return onto_source ? -1 : STDOUT_FILENO; }), source,
                kStandardStream, console);
}

}  // namespace cli
