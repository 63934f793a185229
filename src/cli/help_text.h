// The texts of --help and --version, and the line that follows a usage error.
#pragma once

#include <string>

namespace cli {

std::string HelpText();
std::string VersionText();
// Printed after a usage error, on a line of its own.
inline constexpr const char* kUsageHint =
    "用法: quillmere-convert [选项] SOURCE DEST（详见 --help）";

}  // namespace cli
