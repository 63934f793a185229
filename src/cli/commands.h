// What the command does with its SOURCE and DEST: a folder run, one file, or
// the streaming filter. Each returns the exit status.
#pragma once

#include <sys/stat.h>

#include "cli/console.h"
#include "cli/job_runner.h"
#include "cli/options.h"

namespace cli {

class ArchiveReader;

// Chooses by SOURCE: "-", a folder, a file.
int RunCommand(const Options& options, Console& console);

// SOURCE a folder: the window's conversion run, without the window.
int ConvertFolder(const Options& options, Console& console);
// --list-folders: the folders a recursive run of SOURCE walks, in its order, on
// standard output, each relative to SOURCE ("." for SOURCE itself) and ended by
// a NUL byte.
int PrintFolders(const Options& options, Console& console);
// SOURCE a file: into DEST, DEST/NAME when DEST is a folder, or standard output.
int ConvertOneFile(const Options& options, Console& console);
// --in-place: every SOURCE converted where it is, or with --undo put back
// from its backup.
int ConvertInPlace(const Options& options, Console& console);
// SOURCE an archive (reader has opened it; status: the archive's): its entries
// converted into the folder DEST.
int ConvertArchive(const Options& options, Console& console, const std::string& archive,
                   const struct stat& status, ArchiveReader& reader);
// SOURCE "-": standard input into standard output or the file DEST.
int ConvertStandardInput(const Options& options, Console& console);

// SOURCE a file and DEST "-": the file's conversion on standard output.
int ConvertFileToStandardOutput(const std::string& source, const Options& options,
                                Console& console);

// The names files and folders take in the destination: with --convert-names,
// in UTF-8 (listing/name_in_utf8.h); otherwise none (their own).
NameMap DestinationNames(const Options& options);

// The settings of a run from the options.
RunSettings SettingsFor(const Options& options);

// What a run would do with a file, as the dry run tells it: convert it, skip
// it (--skip-unicode, --no-clobber, --update; in place, a file converted
// already), or refuse it (a UTF-16 mark when a legacy code page is read). It
// reads the file's first bytes. settings: SettingsFor(options).
enum class PlanAction { kConvert, kSkip, kRefuse };
PlanAction ActionOf(const FileJob& job, const Options& options, const RunSettings& settings);

// The dry run's list on standard output: "SOURCE -> DEST" a line, the paths'
// bytes as they are, but quoted when they hold control characters
// (quoted_name.h), followed by text::kPlanSkipped or text::kPlanRefused where a run
// would not convert the file, and with -f auto by the encoding told, in brackets;
// with -0, records of three NUL-terminated fields (SOURCE, DEST, and "convert",
// "skip", "refuse" or "uncertain"), and a fourth with -f auto: the encoding told,
// empty when none is. files_on_disk false: the jobs are an archive's entries,
// whose encoding is told only as the archive is read. Returns the exit status.
int PrintPlan(const std::vector<FileJob>& jobs, const Options& options, bool files_on_disk = true);

}  // namespace cli
