// Why a run leaves a file alone before it converts it: --skip-unicode,
// --no-clobber and --update, as the run and its dry run both judge them.
#pragma once

#include <string>

namespace cli {

struct RunSettings;

enum class Skip {
  kNone,
  kUnicode,   // --skip-unicode: the file is Unicode already
  kExists,    // --no-clobber: the destination is there
  kNotNewer,  // --update: the destination is there and not older than the source
};

Skip SkipOf(const std::string& source, const std::string& destination, const RunSettings& settings);

}  // namespace cli
