// The summary of a run as the window shows it and the command prints it,
// written out here once, apart from the program's own texts, for the tests to
// hold them against.
#pragma once

#include <string>

namespace test {

// "转换成功 N 个", a line feed, "转换失败 M 个".
inline std::string SummaryText(int successes, int failures) {
  return "转换成功 " + std::to_string(successes) + " 个\n转换失败 " + std::to_string(failures) +
         " 个";
}

}  // namespace test
