// The command's exit statuses (a stop signal gives 128 + its number: interrupt.h).
#pragma once

namespace cli {

enum ExitStatus : int {
  kSucceeded = 0,    // no file failed, also when there was nothing to convert
  kFileFailed = 1,   // a file failed or was refused
  kCannotStart = 2,  // bad usage, SOURCE unreadable, SOURCE and DEST one folder, DEST not made
  // Standard output's reader went away (a pipe into head): quietly, as if
  // SIGPIPE, which the command ignores, had ended it (128 + 13).
  kOutputClosed = 141,
};

// Flushes standard output: kSucceeded, kOutputClosed when its reader has gone,
// kFileFailed on any other failure.
int FlushStandardOutput();

}  // namespace cli
