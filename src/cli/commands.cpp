/*
 * Checks that the options fit together, then hands the run to the function for its kind of SOURCE.
 * It also turns the options into run settings and destination names, and prints the dry run's
 * list. For that list PrintPlan asks ActionOf about each job, tells the encoding where it has to
 * be detected, and writes a JSON record, NUL-ended fields or a line of text.
 */
#include "cli/commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>

#include "cli/exit_status.h"
#include "cli/json_report.h"
#include "cli/outcome_message.h"
#include "cli/quoted_name.h"
#include "cli/skip_rules.h"
#include "cli/texts.h"
#include "cli/unicode_check.h"
#include "convert/byte_order_mark.h"
#include "convert/told_encoding.h"
#include "listing/name_in_utf8.h"

namespace cli {
namespace {

// sysconf gives -1 when the count is not known; the run then gets one thread.
unsigned OnlineProcessors() {
  const long count = ::sysconf(_SC_NPROCESSORS_ONLN);
  return count > 0 ? static_cast<unsigned>(count) : 1;
}

}  // namespace

int RunCommand(const Options& options, Console& console) {
  // Tested here because both of these cases return before the stat below; a SOURCE that turns out
  // to be a plain file is refused after it.
  if (options.files_from && (options.in_place || options.source == "-")) {
    console.UsageError(text::kFilesFromNeedsFolder);
    return kCannotStart;
  }
  // DEST "-" and the folder list each need standard output for themselves. A dry run converts
  // nothing into it, so it passes.
  if (options.json && !options.dry_run && (options.destination == "-" || options.list_folders)) {
    console.UsageError(text::kJsonNeedsOutput);
    return kCannotStart;
  }
  // These two go before the stat, which looks at the single path in options.source: "-" names no
  // file, and in place there may be several SOURCEs.
  if (options.in_place) return ConvertInPlace(options, console);
  if (options.source == "-") return ConvertStandardInput(options, console);
  struct stat status;
  if (::stat(options.source.c_str(), &status) != 0) {
    console.FileError(options.source, FailureMessage(text::kOpenFailed, errno));
    return kCannotStart;
  }
  if (options.list_folders) return PrintFolders(options, console);
  if (options.files_from && !S_ISDIR(status.st_mode)) {
    console.UsageError(text::kFilesFromNeedsFolder);
    return kCannotStart;
  }
  return S_ISDIR(status.st_mode) ? ConvertFolder(options, console)
                                 : ConvertOneFile(options, console);
}

NameMap DestinationNames(const Options& options) {
  if (!options.convert_names) return {};
  // The encoding is worked out once and held in the map, which keeps no reference to options.
  return [encoding = options.NamesFrom()](std::string_view name) {
    return listing::NameInUtf8(name, encoding);
  };
}

// Fields not set here, such as make_folders, summary and refuse_mirrored_folder, keep the defaults
// of RunSettings. Jobs 0 means one per online processor.
RunSettings SettingsFor(const Options& options) {
  RunSettings settings;
  settings.jobs = options.jobs != 0 ? options.jobs : OnlineProcessors();
  settings.skip_unicode = options.skip_unicode;
  settings.no_clobber = options.no_clobber;
  settings.update = options.update;
  settings.keep_time = options.keep_time;
  settings.sync = options.sync;
  settings.conversion = options.conversion;
  settings.json = options.json_report;
  switch (options.progress) {
    case ProgressMode::kWhenTerminal:
      // The progress line goes to standard error, so that is the stream tested: it still shows
      // when standard output is redirected.
      settings.show_progress = ::isatty(STDERR_FILENO) == 1;
      break;
    case ProgressMode::kAlways:
      settings.show_progress = true;
      break;
    case ProgressMode::kNever:
      settings.show_progress = false;
      break;
  }
  // After the switch, so that quiet wins even over ProgressMode::kAlways.
  settings.show_progress = settings.show_progress && !options.quiet;
  return settings;
}

PlanAction ActionOf(const FileJob& job, const Options& options, const RunSettings& settings) {
  // Before the in-place test: a file to be put back is normally a converted one, which IsConverted
  // would turn into a skip.
  if (options.undo) return PlanAction::kConvert;
  if (options.in_place) {
    return IsConverted(job.source, options.conversion) ? PlanAction::kSkip : PlanAction::kConvert;
  }
  // Only a single legacy code page named for the run can clash with the mark: a file that begins
  // FF FE is refused when read as cp936. With a list to detect among, PrintPlan asks TellEncoding
  // instead.
  if (!code_pages::IsUnicode(options.conversion.from) && options.conversion.detect_among.empty()) {
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO, and O_NOCTTY
    // keeps a terminal from becoming the controlling one.
    const int fd = ::open(job.source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    char first[2] = {};
    // A file that cannot be opened or has fewer than two bytes shows no mark and goes on to the
    // skip test.
    const bool read = fd >= 0 && ::read(fd, first, 2) == 2;
    if (fd >= 0) ::close(fd);
    if (read && convert::StartsWithUtf16Mark(std::string_view(first, 2)))
      return PlanAction::kRefuse;
  }
  // Comes after the mark test, so a file that is both marked and up for skipping is told as
  // refused.
  return SkipOf(job.source, job.destination, settings) == Skip::kNone ? PlanAction::kConvert
                                                                      : PlanAction::kSkip;
}

int PrintPlan(const std::vector<FileJob>& jobs, const Options& options, bool files_on_disk) {
  const RunSettings settings = SettingsFor(options);
  for (const FileJob& job : jobs) {
    if (std::ferror(stdout)) break;  // its reader has gone: the rest is not written
    const PlanAction action = ActionOf(job, options, settings);
    // -f auto: the encoding the file would be read in, or why it cannot be told.
    const std::optional<convert::Outcome> told =
        files_on_disk && action == PlanAction::kConvert && !settings.conversion.detect_among.empty()
            ? std::optional(convert::TellEncoding(job.source, settings.conversion.detect_among))
            : std::nullopt;
    // told is set only for files to convert, so "uncertain" can replace "convert" but never "skip"
    // or "refuse".
    const bool uncertain = told && told->status == convert::Status::kUncertain;
    const char* word = uncertain                        ? "uncertain"
                       : action == PlanAction::kConvert ? "convert"
                       : action == PlanAction::kSkip    ? "skip"
                                                        : "refuse";
    // "(cp950)", or "(cannot tell the encoding (cp936 or cp950))".
    const std::string decision = !told             ? std::string()
                                 : told->Written() ? std::string(code_pages::NameOf(told->encoding))
                                                   : OutcomeMessage(*told);
    if (options.json_report) {
      // JsonPath and JsonString bring their own quotes; the action word and the encoding's name
      // are plain and get theirs here.
      std::string record = "{\"type\":\"plan\",\"source\":" + JsonPath(job.source) +
                           ",\"destination\":" + JsonPath(job.destination) + ",\"action\":\"" +
                           word + "\"";
      if (told && told->Written()) {
        record += ",\"encoding\":\"" + decision + "\"";
      } else if (told) {
        record += ",\"message\":" + JsonString(decision);
      }
      record += "}\n";
      std::fwrite(record.data(), 1, record.size(), stdout);
      continue;
    }
    if (options.null) {
      // Records of three fields, each ending in NUL: the bytes of both paths as
      // they are, and what a run would do.
      std::fwrite(job.source.data(), 1, job.source.size(), stdout);
      std::fputc('\0', stdout);
      std::fwrite(job.destination.data(), 1, job.destination.size(), stdout);
      std::fputc('\0', stdout);
      std::fputs(word, stdout);
      std::fputc('\0', stdout);
      // With -f auto a fourth: the encoding, empty when it is not told.
      if (files_on_disk && !settings.conversion.detect_among.empty()) {
        // Skipped and refused files have no encoding told but still get the empty field, so all
        // records of a run have four and can be split by counting NULs.
        if (told && told->Written()) std::fputs(decision.c_str(), stdout);
        std::fputc('\0', stdout);
      }
      continue;
    }
    const std::string source = Quoted(job.source), destination = Quoted(job.destination);
    std::fwrite(source.data(), 1, source.size(), stdout);
    std::fputs(" -> ", stdout);
    std::fwrite(destination.data(), 1, destination.size(), stdout);
    // Gives "a.txt -> out/a.txt (cp950)". The two suffixes below never follow it, as told is empty
    // for those actions.
    if (told) std::fputs((" (" + decision + ")").c_str(), stdout);
    if (action == PlanAction::kSkip) std::fputs(text::kPlanSkipped, stdout);
    if (action == PlanAction::kRefuse) std::fputs(text::kPlanRefused, stdout);
    std::fputc('\n', stdout);
  }
  // The status depends on writing the list, not on its contents: refused or uncertain files do not
  // change it.
  return FlushStandardOutput();
}

}  // namespace cli
