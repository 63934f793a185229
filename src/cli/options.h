// The command's options, read from its arguments.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "code_pages/encoding.h"
#include "convert/backup_name.h"
#include "convert/conversion.h"

namespace cli {

class JsonReport;

enum class ProgressMode { kWhenTerminal, kAlways, kNever };

struct Options {
  std::string source;       // a folder, a file, or "-" for standard input
  std::string destination;  // a folder, a file, or "-" for standard output
  bool recursive = false;
  unsigned jobs = 0;  // 0: one for each online processor
  std::optional<std::string> mask;
  bool all_files = false;
  bool skip_unicode = false;
  bool no_clobber = false;
  bool update = false;
  std::optional<std::string> files_from;  // --files-from: the list's path, "-" for standard input
  bool null = false;                      // -0: lists and the dry run's records NUL-separated
  bool json = false;                      // --json: JSON Lines on standard output
  JsonReport* json_report = nullptr;      // the one the command writes, while it runs
  bool keep_time = false;
  bool dry_run = false;
  bool sync = false;
  bool quiet = false;
  bool force = false;  // UTF-16 onto a terminal all the same
  // --list-folders: the folders -r walks in SOURCE, written out, nothing converted.
  bool list_folders = false;
  // --in-place: every SOURCE (sources) converted where it is; --undo puts back
  // the originals from their backups, as --backup and --suffix name them.
  bool in_place = false;
  bool undo = false;
  std::vector<std::string> sources;
  convert::BackupControl backup = convert::BackupControl::kNone;
  std::string backup_suffix;
  // --convert-names: names that are not UTF-8 written in UTF-8, decoded from
  // --names-from (names_from) or NamesFrom's default.
  bool convert_names = false;
  std::optional<code_pages::Encoding> names_from;
  ProgressMode progress = ProgressMode::kWhenTerminal;
  // -f, -t and --strict; what was replaced is always counted and named.
  convert::Conversion conversion{.count_replaced = true, .detect_among = {}};

  // The mask that selects a folder's files: --mask, -a, or the text files' mask.
  std::string FileMask() const;
  // The encoding names are read in: --names-from, else -f when it is a legacy
  // code page, else code page 936.
  code_pages::Encoding NamesFrom() const;
};

struct ParsedArguments {
  enum class Action { kRun, kHelp, kVersion, kList, kUsageError };
  Action action = Action::kRun;
  Options options;
  std::string error;  // for kUsageError: what is wrong, in a line
};

ParsedArguments ParseArguments(int argc, char** argv);

}  // namespace cli
