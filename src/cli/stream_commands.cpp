// The streaming conversions: standard input into standard output (the filter
// "- -") or into a file, and a file onto standard output.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/interrupt.h"
#include "cli/is_folder.h"
#include "cli/json_report.h"
#include "cli/outcome_message.h"
#include "cli/texts.h"
#include "cli/unicode_check.h"
#include "convert/file_conversion.h"
#include "convert/file_descriptor.h"
#include "convert/notices.h"
#include "convert/stream_conversion.h"
#include "listing/file_identity.h"
#include "listing/path.h"

namespace cli {
namespace {

constexpr const char* kStandardStream = "-";

// The exit status of a stream's conversion, after saying what went wrong or
// what was replaced. A failure names source or destination, whichever it
// concerns. Onto standard output, a strict conversion's output is cut short
// where it stopped.
int Report(const convert::Outcome& outcome, const std::string& source,
           const std::string& destination, Console& console) {
  if (outcome.Written()) {
    if (const std::string message = ReplacedMessage(outcome); !message.empty()) {
      console.FileError(source, message);
    }
    return kSucceeded;
  }
  if (outcome.status == convert::Status::kStopped) return StopStatus();
  if (destination == kStandardStream && outcome.status == convert::Status::kCannotWrite &&
      outcome.error == EPIPE) {
    return kOutputClosed;
  }
  const bool cut = outcome.status == convert::Status::kUnmappable && destination == kStandardStream;
  console.FileError(outcome.ConcernsTheSource() ? source : destination,
                    cut ? text::kUnmappableOutputCut.str() : OutcomeMessage(outcome));
  return kFileFailed;
}

// Standard output, or -1 and the refusal when it is the source's own file.
int OutputUnlessSource(bool onto_source, convert::Outcome& failure) {
  if (!onto_source) return STDOUT_FILENO;
  failure.status = convert::Status::kCannotCreate;
  failure.step = convert::Step::kOpen;
  failure.refusal = convert::Refusal::kIsTheSource;
  return -1;
}

// UTF-16 is not text a terminal shows: refused there unless --force, as gzip
// refuses to write compressed data to one. UTF-8 goes through.
bool RefusesTerminal(const Options& options, Console& console) {
  const bool utf16 = options.conversion.to == code_pages::OutputForm::kUtf16Le ||
                     options.conversion.to == code_pages::OutputForm::kUtf16Be;
  if (!utf16 || options.force || ::isatty(STDOUT_FILENO) != 1) return false;
  console.FileError(kStandardStream, text::kNotToATerminal);
  return true;
}

int PrintPlan(const std::string& source, const std::string& destination, const Options& options) {
  return PrintPlan(std::vector<FileJob>{FileJob{source, destination, {}, 0}}, options);
}

// Standard input into the file at path, replaced whole or not at all, with the
// conversion core's checks and lock (convert/destination.h).
int ConvertStandardInputToFile(const std::string& path, const Options& options, Console& console) {
  struct stat there;
  if (options.no_clobber && ::stat(path.c_str(), &there) == 0) return kSucceeded;
  struct stat input {};
  if (::fstat(STDIN_FILENO, &input) != 0) input = {};
  StopSignalObserver observer;
  convert::Outcome outcome =
      convert::ConvertInto(STDIN_FILENO, input, path, observer, nullptr, false, options.conversion);
  if (outcome.Written() && options.sync) {
    const convert::FileDescriptor written(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (written.get() < 0 || ::syncfs(written.get()) != 0) {
      outcome.status = convert::Status::kCannotWrite;
      outcome.step = convert::Step::kWrite;
      outcome.error = errno;
    }
  }
  const int status = Report(outcome, kStandardStream, path, console);
  if (options.json_report) {
    JsonReport& json = *options.json_report;
    json.Begin(kStandardStream, path);
    ReportToJson(json, FileJob{kStandardStream, path, {}, 0}, outcome,
                 outcome.Written() ? ReplacedMessage(outcome) : OutcomeMessage(outcome));
    json.Summary(outcome.Written() ? 1 : 0, outcome.Written() ? 0 : 1, 0,
                 outcome.Written() && outcome.replaced > 0 ? 1 : 0, StopRequested());
  }
  return status;
}

}  // namespace

int ConvertStandardInput(const Options& options, Console& console) {
  if (options.destination == kStandardStream) {
    if (options.dry_run) return PrintPlan(kStandardStream, kStandardStream, options);
    if (RefusesTerminal(options, console)) return kCannotStart;
    // Standard output onto standard input's own file ("- - < a.txt >> a.txt")
    // would read what it writes until the disk is full: refused.
    struct stat input, output;
    const bool onto_input = ::fstat(STDIN_FILENO, &input) == 0 && S_ISREG(input.st_mode) &&
                            ::fstat(STDOUT_FILENO, &output) == 0 &&
                            listing::IdentityOf(input) == listing::IdentityOf(output);
    StopSignalObserver observer;
    const convert::Outcome outcome = convert::ConvertStream(
        convert::StreamSourceOf(STDIN_FILENO), options.conversion,
        [&](convert::Outcome& failure) { return OutputUnlessSource(onto_input, failure); },
        observer);
    return Report(outcome, kStandardStream, kStandardStream, console);
  }
  const std::string destination = listing::KernelPath(options.destination);
  if (IsFolder(destination)) {
    console.UsageError(text::kWithFolder);
    return kCannotStart;
  }
  if (options.destination.ends_with('/')) {
    console.FileError(options.destination, FailureMessage(text::kCreateFailed, ENOTDIR));
    return kCannotStart;
  }
  if (options.dry_run) return PrintPlan(kStandardStream, destination, options);
  return ConvertStandardInputToFile(destination, options, console);
}

int ConvertFileToStandardOutput(const std::string& source, const Options& options,
                                Console& console) {
  if (options.dry_run) return PrintPlan(source, kStandardStream, options);
  if (RefusesTerminal(options, console)) return kCannotStart;
  if (options.skip_unicode && IsAlreadyUnicode(source)) {
    console.FileError(source, text::kSkipped);
    return kSucceeded;
  }
  const convert::FileDescriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  struct stat input, output;
  if (in.get() < 0 || ::fstat(in.get(), &input) != 0) {
    console.FileError(source, FailureMessage(text::kOpenFailed, errno));
    return kCannotStart;
  }
  // Standard output onto the source itself ("... a.txt - >> a.txt") is refused.
  const bool onto_source = ::fstat(STDOUT_FILENO, &output) == 0 &&
                           listing::IdentityOf(input) == listing::IdentityOf(output);
  StopSignalObserver observer;
  const convert::Outcome outcome = convert::ConvertStream(
      convert::StreamSourceOf(in.get()), options.conversion,
      [&](convert::Outcome& failure) { return OutputUnlessSource(onto_source, failure); },
      observer);
  return Report(outcome, source, kStandardStream, console);
}

}  // namespace cli
