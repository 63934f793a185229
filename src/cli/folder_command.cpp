// SOURCE a folder: the files the source panel lists with the mask, converted
// into DEST under the same names, as the window's run converts them; and the
// folders a recursive run walks, for jobs that convert one folder each.

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/file_list.h"
#include "cli/job_list.h"
#include "cli/outcome_message.h"
#include "cli/texts.h"
#include "convert/notices.h"
#include "listing/directory_entries.h"
#include "listing/file_identity.h"
#include "listing/path.h"

namespace cli {
namespace {

// Something other than a folder is in the destination's place.
bool NotAFolder(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

}  // namespace

int ConvertFolder(const Options& options, Console& console) {
  if (options.destination == "-") {
    console.UsageError(text::kWithFolder);
    return kCannotStart;
  }
  const std::string source = listing::KernelPath(options.source);
  const std::string destination = listing::KernelPath(options.destination);
  if (!listing::OpenDirectory(source)) {
    console.FileError(source, text::kReadFailed);
    return kCannotStart;
  }
  // The window's refusals, in the window's order.
  const RunSettings settings = SettingsFor(options);
  int refused = 0;  // entries of --files-from named already
  JobList list;
  if (options.files_from) {
    const auto entries = ReadFileList(*options.files_from, options.null);
    if (!entries) {
      console.FileError(*options.files_from, FailureMessage(text::kListUnreadable, errno));
      return kCannotStart;
    }
    list = ListedJobs(source, destination, *entries, options.FileMask(), options.recursive,
                      settings.show_progress, DestinationNames(options), console, refused);
  } else {
    list = ListJobs(source, destination, options.FileMask(), options.recursive,
                    settings.show_progress, DestinationNames(options));
  }
  const std::vector<FileJob>& jobs = list.jobs;
  const bool failed_before = !list.unreadable.empty() || refused > 0;
  if (jobs.empty()) {
    // A subfolder that could not be read may have held files to convert.
    for (const std::string& folder : list.unreadable) console.FileError(folder, text::kReadFailed);
    console.Error(text::kNothingToConvert);
    return failed_before ? kFileFailed : kSucceeded;
  }
  if (source == destination || listing::SameFileOnDisk(source, destination)) {
    console.Error(text::kSameDirectory);
    return kCannotStart;
  }
  if (NotAFolder(destination)) {
    console.FileError(destination, FailureMessage(text::kFolderCreateFailed, ENOTDIR));
    return kCannotStart;
  }
  if (options.dry_run) {
    for (const std::string& folder : list.unreadable) console.FileError(folder, text::kReadFailed);
    return std::max<int>(PrintPlan(jobs, options), failed_before ? kFileFailed : kSucceeded);
  }
  JobRunner run(console, settings);
  for (const std::string& folder : list.unreadable) run.FolderUnreadable(folder);
  run.CountRefused(refused);
  return run.Execute(source, destination, jobs);
}

int PrintFolders(const Options& options, Console& console) {
  const std::string source = listing::KernelPath(options.source);
  if (!listing::OpenDirectory(source)) {
    console.FileError(source, FailureMessage(text::kReadFailed, errno));
    return kCannotStart;
  }
  const FolderWalk walk = ListFolders(source);
  // Listed all the same: the job given such a folder fails, and says why.
  for (const std::string& folder : walk.unreadable) console.FileError(folder, text::kReadFailed);
  for (const std::string& folder : walk.folders) {
    std::fwrite(folder.data(), 1, folder.size(), stdout);
    std::fputc('\0', stdout);
  }
  if (std::fflush(stdout) != 0) return kFileFailed;
  return walk.unreadable.empty() ? kSucceeded : kFileFailed;
}

}  // namespace cli
