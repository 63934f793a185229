/*
 * Turns the command's arguments into a ParsedArguments: an action with its options, or a usage
 * error with one line of text. ParseArguments first lets CheckValues look at the raw arguments,
 * then takes --backup out, lets CLI11 parse the rest, and last runs the Read functions, which
 * check how options go together. Those helpers return an empty string when all is well, and the
 * first complaint ends the checking. They store into the same Options as they go, so after a usage
 * error the options may be half filled and only the error text counts.
 */
#include "cli/options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "cli/texts.h"
#include "code_pages/encoding.h"
#include "detection/detect.h"
#include "listing/masks.h"

namespace cli {
namespace {

// CLI11's errors, said in the command's language.
std::string Describe(const CLI::ParseError& error) {
  // Splits the text at its first ": ". When there is none, head and tail are both the whole text.
  const std::string what = error.what();
  const std::size_t colon = what.find(": ");
  const std::string head = what.substr(0, colon);
  const std::string tail = colon == std::string::npos ? what : what.substr(colon + 2);
  if (dynamic_cast<const CLI::ExtrasError*>(&error)) return text::kUnknownOption + tail;
  // --mask and --all are the only pair declared to exclude each other, so this error can mean
  // nothing else. Another excludes() call would need its own text here.
  if (dynamic_cast<const CLI::ExcludesError*>(&error)) return text::kMaskAndAll.str();
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error)) return text::kMissingValue + head;
  if (dynamic_cast<const CLI::ValidationError*>(&error) ||
      dynamic_cast<const CLI::ConversionError*>(&error)) {
    // The option's name, wherever CLI11's text has it.
    const std::size_t dashes = what.find("--");
    // From the dashes up to the first space, "=" or ":", so a text starting "--jobs: " gives
    // "--jobs". If none of these follows, the count is larger than what is left and substr takes
    // the rest. --jobs is the only option declared with a number check.
    const std::string name = dashes == std::string::npos
                                 ? head
                                 : what.substr(dashes, what.find_first_of(" =:", dashes) - dashes);
    return text::kNotAPositiveNumber + name;
  }
  // Any other of CLI11's errors by what it is about, never in its own words.
  return text::kBadArguments + head;
}

// Takes --backup and --backup=CONTROL out of the arguments, as getopt reads an
// optional value: only after "=", so that "--backup DIR" leaves DIR a SOURCE.
// Returns the arguments left, for CLI11 (in reverse order, as it takes them).
std::vector<std::string> TakeBackupOption(int argc, char** argv,
                                          std::optional<std::string>& given) {
  // The result in given has three forms: no value when --backup is absent, an empty string for a
  // bare --backup, and otherwise the control's text. If the option is repeated, the last one
  // counts.
  std::vector<std::string> rest;
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (!options_end && argument == "--backup") {
      given = "";
    } else if (!options_end && argument.starts_with("--backup=")) {
      // 9 is the length of "--backup=": "--backup=numbered" leaves "numbered".
      given = std::string(argument.substr(9));
      // Keeps this apart from a bare --backup, whose empty string makes ReadInPlace take the
      // default control. The "=" is looked up there as a control's name instead.
      if (given->empty()) given = "=";  // an empty control is no control
    } else {
      // From "--" on, everything is passed through untouched, even a path called "--backup". The
      // "--" itself is kept too, for CLI11 to stop at.
      options_end = options_end || argument == "--";
      rest.emplace_back(argument);
    }
  }
  return {rest.rbegin(), rest.rend()};
}

// --names-from into options: an empty string, or what is wrong with it.
std::string ReadNamesFrom(bool given, const std::string& name, Options& options) {
  // Without the option names_from stays unset, and NamesFrom chooses the encoding when asked.
  if (!given) return {};
  if (!options.convert_names) return text::kNamesFromAlone.str();
  const std::optional<code_pages::Encoding> encoding = code_pages::FindEncoding(name);
  // Only a legacy code page makes sense here, because the names to decode are those that are not
  // UTF-8.
  if (!encoding || code_pages::IsUnicode(*encoding)) {
    return text::kNamesFromNotLegacy + name;
  }
  options.names_from = encoding;
  return {};
}

// -f auto and --candidates into options: an empty string, or what is wrong with them.
std::string ReadCandidates(bool automatic, bool given, const std::string& list, Options& options) {
  if (given && !automatic) return text::kCandidatesNeedAuto.str();
  // An empty detect_among is what says that nothing is to be detected, so it is left alone without
  // "auto".
  if (!automatic) return {};
  std::vector<code_pages::Encoding> candidates;
  if (!given) {
    const std::span<const code_pages::Encoding> defaults = detection::DefaultCandidates();
    candidates.assign(defaults.begin(), defaults.end());
  }
  // Skipped when the defaults are in use. With "cp936,cp950" the first pass takes 0 to 5 and moves
  // start to 6, the second takes 6 to 11 and moves it to 12, past the size of 11. The test is <=
  // so that the empty name after a trailing comma is looked up too, not silently dropped.
  for (std::size_t start = 0; given && start <= list.size();) {
    // find gives npos after the last comma; min turns that into the end of the list.
    const std::size_t comma = std::min(list.find(',', start), list.size());
    const std::string name = list.substr(start, comma - start);
    const std::optional<code_pages::Encoding> encoding = code_pages::FindEncoding(name);
    if (!encoding) return text::kUnknownCandidate + name;
    // An encoding listed twice, even under two names, is kept once, at its first place.
    if (std::find(candidates.begin(), candidates.end(), *encoding) == candidates.end()) {
      candidates.push_back(*encoding);
    }
    start = comma + 1;
  }
  // Stored only after the whole list has been read, so a bad name leaves detect_among unchanged.
  options.conversion.detect_among = std::move(candidates);
  return {};
}

// --in-place, --undo, --backup and --suffix into options: an empty string, or
// what is wrong with them.
std::string ReadInPlace(const std::optional<std::string>& backup,
                        const std::optional<std::string>& suffix,
                        const std::vector<std::string>& paths, Options& options) {
  // An empty suffix would add nothing to the file's name, and one with a slash would turn the
  // backup's name into a path through another folder.
  if (suffix && (suffix->empty() || suffix->find('/') != std::string::npos)) {
    return text::kBadSuffix + *suffix;
  }
  options.backup_suffix = suffix ? *suffix : convert::DefaultBackupSuffix();
  // An empty string here is a bare --backup, which goes on to the default control below.
  if (backup && !backup->empty()) {
    const std::optional<convert::BackupControl> control = convert::FindBackupControl(*backup);
    if (!control) {
      return text::kBadBackup + *backup;
    }
    options.backup = *control;
  } else if (backup || suffix) {
    // --suffix alone makes backups too, as it does for cp.
    options.backup = convert::DefaultBackupControl();
  }
  // In place, the file written is the source itself, which exists already, so options that spare
  // an existing destination contradict it.
  if (options.in_place && (options.no_clobber || options.update)) {
    return text::kNoClobberInPlace.str();
  }
  // The options that act only on files in place are refused here instead of being ignored. Past
  // this block, in_place is known to be set.
  if (!options.in_place) {
    if (options.undo) return text::kUndoAlone.str();
    if (backup || suffix) return text::kBackupAlone.str();
    return {};
  }
  if (paths.empty()) return text::kInPlaceNeedsSource.str();
  for (const std::string& path : paths) {
    if (path == "-") return text::kInPlaceStandardStream.str();
  }
  // Undoing has to know how backups are named, so --undo by itself assumes the default control.
  // The test after it covers a control of kNone however it came about, by name or as the default.
  if (options.undo && !backup && !suffix) options.backup = convert::DefaultBackupControl();
  if (options.undo && options.backup == convert::BackupControl::kNone) {
    return text::kUndoNeedsBackups.str();
  }
  return {};
}

// What CLI11 lets pass and a command must not: a value given with "=" to an
// option that takes none (--recursive=yes), and an empty one (--mask=). An
// empty string, or what is wrong.
std::string CheckValues(const CLI::App& app, int argc, char** argv) {
  // Works on the raw arguments and must come before the parse, which doesn't keep whether a value
  // came with "=". Short options are not looked at.
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--") break;
    const std::size_t equals = argument.find('=');
    if (!argument.starts_with("--") || equals == std::string_view::npos) continue;
    const std::string name(argument.substr(0, equals));
    const CLI::Option* option = app.get_option_no_throw(name);
    // An unknown name is left for CLI11 to report. --backup also comes through here, since it is
    // never declared to CLI11 and TakeBackupOption reads it.
    if (option == nullptr) continue;
    // An expected maximum of 0 values marks a flag.
    if (option->get_expected_max() == 0) return text::kTakesNoValue + name;
    // In "--mask=" the sign is at 6 and the size is 7, so nothing follows it.
    if (equals + 1 == argument.size()) return text::kEmptyValue + name;
  }
  return {};
}

// --list-folders with its one SOURCE: an empty string, or what is wrong.
std::string ReadListFolders(const std::vector<std::string>& paths, const Options& options) {
  if (!options.list_folders) return {};
  if (options.in_place) return text::kListFoldersInPlace.str();
  if (paths.empty()) return text::kListFoldersNeedsSource.str();
  // Names the first path too many, as ParseArguments does for a plain conversion.
  if (paths.size() > 1) return text::kExtraArgument + paths[1];
  if (paths[0] == "-") return text::kListFoldersStandardStream.str();
  return {};
}

}  // namespace

code_pages::Encoding Options::NamesFrom() const {
  if (names_from) return *names_from;
  return code_pages::IsUnicode(conversion.from) ? code_pages::Encoding::kCp936 : conversion.from;
}

std::string Options::FileMask() const {
  if (mask) return *mask;
  return all_files ? listing::kAllFilesMask : listing::kTextFilesMask;
}

ParsedArguments ParseArguments(int argc, char** argv) {
  ParsedArguments parsed;
  Options& options = parsed.options;
  bool help = false;
  bool version = false;
  bool list = false;
  bool progress = false;
  std::string from, to;
  std::vector<std::string> paths;

  CLI::App app;
  app.set_help_flag();  // the help is the command's own text (help_text.h)
  app.add_flag("-h,--help", help);
  app.add_flag("-V,--version", version);
  app.add_flag("-l,--list", list);
  // The pointers are kept for count(), which tells an option that was not given from one given
  // with an empty value.
  CLI::Option* from_option = app.add_option("-f,--from-code", from);
  CLI::Option* to_option = app.add_option("-t,--to-code", to);
  std::string candidates;
  CLI::Option* candidates_option = app.add_option("--candidates", candidates);
  app.add_flag("--strict", options.conversion.strict);
  app.add_flag("--force", options.force);
  app.add_flag("--in-place", options.in_place);
  app.add_flag("--undo", options.undo);
  app.add_flag("--convert-names", options.convert_names);
  std::string names_from;
  CLI::Option* names_from_option = app.add_option("--names-from", names_from);
  std::optional<std::string> suffix;
  app.add_option("-S,--suffix", suffix);
  app.add_flag("-r,--recursive", options.recursive);
  app.add_flag("--list-folders", options.list_folders);
  // PositiveNumber refuses 0, so a jobs of 0 can only mean that the option was left out.
  app.add_option("-j,--jobs", options.jobs)->check(CLI::PositiveNumber);
  CLI::Option* mask = app.add_option("--mask", options.mask);
  CLI::Option* all = app.add_flag("-a,--all", options.all_files);
  mask->excludes(all);
  app.add_flag("--skip-unicode", options.skip_unicode);
  app.add_flag("--no-clobber", options.no_clobber);
  app.add_flag("-u,--update", options.update);
  app.add_option("--files-from", options.files_from);
  app.add_flag("-0,--null", options.null);
  app.add_flag("--json", options.json);
  app.add_flag("-k,--keep-time", options.keep_time);
  app.add_flag("-n,--dry-run", options.dry_run);
  app.add_flag("--sync", options.sync);
  app.add_flag("-q,--quiet", options.quiet);
  // The last of --progress and --no-progress counts.
  CLI::Option* progress_flag = app.add_flag("--progress,!--no-progress", progress);
  progress_flag->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app.add_option("paths", paths);

  std::optional<std::string> backup;
  // A bad value or a failed parse returns before the help flag is looked at, so --help beside an
  // unknown option is still a usage error.
  if (std::string wrong = CheckValues(app, argc, argv); !wrong.empty()) {
    parsed.action = ParsedArguments::Action::kUsageError;
    parsed.error = std::move(wrong);
    return parsed;
  }
  try {
    std::vector<std::string> arguments = TakeBackupOption(argc, argv, backup);
    app.parse(arguments);
  } catch (const CLI::ParseError& error) {
    parsed.action = ParsedArguments::Action::kUsageError;
    parsed.error = Describe(error);
    return parsed;
  }
  const bool automatic = from_option->count() > 0 && code_pages::SameLetters(from, "auto");
  const std::optional<code_pages::Encoding> encoding = code_pages::FindEncoding(from);
  const std::optional<code_pages::OutputForm> form = code_pages::FindOutputForm(to);
  // Help, version and list come before the checks on values: "-h -f nonsense" shows the help. From
  // here on the order of the branches decides which of several mistakes is told.
  if (help) {
    parsed.action = ParsedArguments::Action::kHelp;
  } else if (version) {
    parsed.action = ParsedArguments::Action::kVersion;
  } else if (list) {
    parsed.action = ParsedArguments::Action::kList;
  } else if (from_option->count() > 0 && !encoding && !automatic) {
    parsed.action = ParsedArguments::Action::kUsageError;
    parsed.error = text::kUnknownEncoding + from;
  } else if (options.mask && options.mask->empty()) {
    parsed.action = ParsedArguments::Action::kUsageError;
    parsed.error = text::kEmptyValue + std::string("--mask");
  } else if (to_option->count() > 0 && !form) {
    parsed.action = ParsedArguments::Action::kUsageError;
    parsed.error = text::kUnknownForm + to;
  } else if (const std::string error =
                 ReadNamesFrom(names_from_option->count() > 0, names_from, options);
             !error.empty()) {
    parsed.action = ParsedArguments::Action::kUsageError;
    parsed.error = error;
  } else if (const std::string error =
                 ReadCandidates(automatic, candidates_option->count() > 0, candidates, options);
             !error.empty()) {
    parsed.action = ParsedArguments::Action::kUsageError;
    parsed.error = error;
  } else if (const std::string error = ReadInPlace(backup, suffix, paths, options);
             !error.empty()) {
    parsed.action = ParsedArguments::Action::kUsageError;
    parsed.error = error;
  } else if (const std::string error = ReadListFolders(paths, options); !error.empty()) {
    parsed.action = ParsedArguments::Action::kUsageError;
    parsed.error = error;
  } else if (!options.in_place && !options.list_folders && paths.size() != 2) {
    parsed.action = ParsedArguments::Action::kUsageError;
    parsed.error = paths.size() < 2 ? text::kNeedsTwoPaths.str() : text::kExtraArgument + paths[2];
  } else {
    if (options.in_place) {
      options.sources = paths;
    } else if (options.list_folders) {
      options.source = paths[0];
    } else {
      options.source = paths[0];
      options.destination = paths[1];
    }
    if (encoding) options.conversion.from = *encoding;
    if (form) options.conversion.to = *form;
    // count() is above 0 for --no-progress too. With neither flag, progress keeps kWhenTerminal.
    if (progress_flag->count() > 0) {
      options.progress = progress ? ProgressMode::kAlways : ProgressMode::kNever;
    }
  }
  return parsed;
}

}  // namespace cli
