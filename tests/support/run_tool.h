// Runs a system tool, as tests that set up file systems need (mkfs, FUSE drivers).
#pragma once

#include <string>
#include <vector>

namespace test {

struct ToolResult {
  bool ran = false;    // false when it could not be started (not installed)
  int exit_code = -1;  // its exit code; -1 when it did not exit normally
  std::string output;  // standard output and standard error together
};

// Runs argv[0] (looked up in PATH, /usr/sbin and /sbin included), with standard
// input from /dev/null, and waits for it to end.
ToolResult RunTool(const std::vector<std::string>& argv);

}  // namespace test
