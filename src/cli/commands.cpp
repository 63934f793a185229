#include "cli/commands.h"
#include "cli/exit_status.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "cli/outcome_message.h"
#include "cli/quoted_name.h"
#include "cli/texts.h"

namespace cli {
namespace {

unsigned OnlineProcessors() {
  const long count = ::sysconf(_SC_NPROCESSORS_ONLN);
  return count > 0 ? static_cast<unsigned>(count) : 1;
}

}  // namespace

int RunCommand(const Options& options, Console& console) {
  if (options.in_place) return ConvertInPlace(options, console);
  if (options.source == "-") return ConvertStandardInput(options, console);
  struct stat status;
  if (::stat(options.source.c_str(), &status) != 0) {
    console.FileError(options.source, FailureMessage(text::kOpenFailed, errno));
    return kCannotStart;
  }
  if (options.list_folders) return PrintFolders(options, console);
  return S_ISDIR(status.st_mode) ? ConvertFolder(options, console)
                                 : ConvertOneFile(options, console);
}

RunSettings SettingsFor(const Options& options) {
  RunSettings settings;
  settings.jobs = options.jobs != 0 ? options.jobs : OnlineProcessors();
  settings.skip_unicode = options.skip_unicode;
  settings.keep_time = options.keep_time;
  settings.sync = options.sync;
  settings.conversion = options.conversion;
  switch (options.progress) {
    case ProgressMode::kWhenTerminal:
      settings.show_progress = ::isatty(STDERR_FILENO) == 1;
      break;
    case ProgressMode::kAlways:
      settings.show_progress = true;
      break;
    case ProgressMode::kNever:
      settings.show_progress = false;
      break;
  }
  settings.show_progress = settings.show_progress && !options.quiet;
  return settings;
}

int PrintPlan(const std::vector<FileJob>& jobs) {
  for (const FileJob& job : jobs) {
    const std::string source = Quoted(job.source), destination = Quoted(job.destination);
    std::fwrite(source.data(), 1, source.size(), stdout);
    std::fputs(" -> ", stdout);
    std::fwrite(destination.data(), 1, destination.size(), stdout);
    std::fputc('\n', stdout);
  }
  return std::fflush(stdout) == 0 ? kSucceeded : kFileFailed;
}

}  // namespace cli
