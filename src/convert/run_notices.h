// Texts of the conversion run's notices and summary, shared by the window and the command.
#pragma once

#include <string>

namespace notice {

inline constexpr const char* kNothingToConvert = "没有可转换的文件";
inline constexpr const char* kSameDirectory = "请选择不同的目标路径";
inline constexpr const char* kSummaryCaption = "转换完成";

inline std::string Summary(int successes, int failures) {
  return "转换成功 " + std::to_string(successes) + " 个\n转换失败 " + std::to_string(failures) +
         " 个";
}

}  // namespace notice
