// The command's exit statuses (a stop signal gives 128 + its number: interrupt.h).
#pragma once

namespace cli {

enum ExitStatus : int {
  kSucceeded = 0,    // no file failed, also when there was nothing to convert
  kFileFailed = 1,   // a file failed or was refused
  kCannotStart = 2,  // bad usage, SOURCE unreadable, SOURCE and DEST one folder, DEST not made
};

}  // namespace cli
