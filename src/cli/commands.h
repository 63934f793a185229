// What the command does with its SOURCE and DEST: a folder run, one file, or
// the streaming filter. Each returns the exit status.
#pragma once

#include "cli/console.h"
#include "cli/job_runner.h"
#include "cli/options.h"

namespace cli {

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
// SOURCE "-": standard input into standard output or the file DEST.
int ConvertStandardInput(const Options& options, Console& console);

// SOURCE a file and DEST "-": the file's conversion on standard output.
int ConvertFileToStandardOutput(const std::string& source, const Options& options,
                                Console& console);

// The settings of a run from the options.
RunSettings SettingsFor(const Options& options);

// The dry run's list on standard output: "SOURCE -> DEST" a line, the paths'
// bytes as they are, but quoted when they hold control characters
// (quoted_name.h). Returns the exit status.
int PrintPlan(const std::vector<FileJob>& jobs);

}  // namespace cli
