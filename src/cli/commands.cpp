#include "cli/commands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "cli/exit_status.h"
#include "cli/outcome_message.h"
#include "cli/quoted_name.h"
#include "cli/texts.h"
#include "listing/name_in_utf8.h"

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
  return S_ISDIR(status.st_mode) ? ConvertFolder(options, console)
                                 : ConvertOneFile(options, console);
}

NameMap DestinationNames(const Options& options) {
  if (!options.convert_names) return {};
  return [encoding = options.NamesFrom()](std::string_view name) {
    return listing::NameInUtf8(name, encoding);
  };
}

RunSettings SettingsFor(const Options& options) {
  RunSettings settings;
  settings.jobs = options.jobs != 0 ? options.jobs : OnlineProcessors();
  settings.skip_unicode = options.skip_unicode;
  settings.no_clobber = options.no_clobber;
  settings.update = options.update;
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
    if (std::ferror(stdout)) break;  // its reader has gone: the rest is not written
    const std::string source = Quoted(job.source), destination = Quoted(job.destination);
    std::fwrite(source.data(), 1, source.size(), stdout);
    std::fputs(" -> ", stdout);
    std::fwrite(destination.data(), 1, destination.size(), stdout);
    std::fputc('\n', stdout);
  }
  return FlushStandardOutput();
}

}  // namespace cli
