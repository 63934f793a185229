// quillmere-convert: the window's conversion from the command line.

#include <clocale>
#include <cstdio>
#include <optional>

#include "cli/commands.h"
#include "cli/console.h"
#include "cli/exit_status.h"
#include "cli/help_text.h"
#include "cli/interrupt.h"
#include "cli/json_report.h"
#include "cli/options.h"
#include "cli/texts.h"
#include "cli/translation.h"

int main(int argc, char** argv) {
  // The system's texts for error numbers in the user's language.
  std::setlocale(LC_CTYPE, "");
  std::setlocale(LC_MESSAGES, "");
  cli::SetUpTranslations();
  cli::InstallSignalHandlers();
  const cli::ParsedArguments parsed = cli::ParseArguments(argc, argv);
  cli::Console console(parsed.options.quiet);
  switch (parsed.action) {
    case cli::ParsedArguments::Action::kHelp:
      std::fputs(cli::HelpText().c_str(), stdout);
      return cli::FlushStandardOutput();
    case cli::ParsedArguments::Action::kVersion:
      std::fputs(cli::text::kVersion, stdout);
      return cli::FlushStandardOutput();
    case cli::ParsedArguments::Action::kList:
      std::fputs(cli::EncodingList().c_str(), stdout);
      return cli::FlushStandardOutput();
    case cli::ParsedArguments::Action::kUsageError:
      console.UsageError(parsed.error);
      return cli::kCannotStart;
    case cli::ParsedArguments::Action::kRun:
      break;
  }
  cli::Options options = parsed.options;
  std::optional<cli::JsonReport> json;
  if (options.json) options.json_report = &json.emplace(options.conversion);
  const int status = cli::RunCommand(options, console);
  // A signal that came while nothing was being written still tells itself.
  return cli::StopRequested() ? cli::StopStatus() : status;
}
