// SOURCE a file: converted into DEST, into DEST/NAME when DEST is a folder, or
// onto standard output when DEST is "-".

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "cli/archive_reader.h"
#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/is_folder.h"
#include "cli/outcome_message.h"
#include "cli/texts.h"
#include "convert/file_descriptor.h"
#include "convert/notices.h"
#include "listing/path.h"

namespace cli {
int ConvertOneFile(const Options& options, Console& console) {
  const std::string source = listing::KernelPath(options.source);
  // Only a regular file that can be opened is a SOURCE.
  struct stat status;
  const convert::FileDescriptor in(
      ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (in.get() < 0 || ::fstat(in.get(), &status) != 0) {
    console.FileError(source, FailureMessage(text::kOpenFailed, errno));
    return kCannotStart;
  }
  if (!S_ISREG(status.st_mode)) {
    console.FileError(source, std::string(text::kOpenFailed) + ": " + text::kNotARegularFile);
    return kCannotStart;
  }
  // An archive, known by its bytes, is a folder tree to convert into DEST.
  if (options.destination != "-") {
    ArchiveReader reader;
    if (reader.Open(in.get())) return ConvertArchive(options, console, source, status, reader);
  }
  if (options.destination == "-") return ConvertFileToStandardOutput(source, options, console);

  std::string destination = listing::KernelPath(options.destination);
  if (IsFolder(destination)) {
    const NameMap names = DestinationNames(options);
    const std::string name = listing::BaseName(source);
    destination = listing::JoinPath(destination, names ? names(name) : name);
  } else if (options.destination.ends_with('/')) {
    // "DEST/" names a folder, as it does for cp: not a file called DEST.
    console.FileError(options.destination, FailureMessage(text::kCreateFailed, ENOTDIR));
    return kCannotStart;
  }
  const std::vector<FileJob> jobs{{source, destination, listing::ParentPath(destination),
                                   static_cast<std::uint64_t>(status.st_size)}};
  if (options.dry_run) return PrintPlan(jobs, options);

  RunSettings settings = SettingsFor(options);
  settings.jobs = 1;
  settings.kind = RunKind::kOneFile;
  return JobRunner(console, settings)
      .Execute(listing::ParentPath(source), jobs.front().destination_folder, jobs);
}

}  // namespace cli
