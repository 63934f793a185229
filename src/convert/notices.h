// The window's texts: the notices of a conversion and of a run, and the
// summary, all with the caption kCaption but the summary (kSummaryCaption).
// The command line shows the same texts in its messages.
#pragma once

#include <string>

namespace notice {

inline constexpr const char* kCaption = "提示";
inline constexpr const char* kFileMissing = "该文件不存在";
inline constexpr const char* kAlreadyUnicode = "是unicode文件";  // after the path and a line feed
inline constexpr const char* kReadFailed = "读取文件失败";
inline constexpr const char* kCreateFailed = "新建文件失败";
inline constexpr const char* kWriteFailed = "写入文件失败";
inline constexpr const char* kOutOfMemory = "内存不足";

inline constexpr const char* kNothingToConvert = "没有可转换的文件";
inline constexpr const char* kSameDirectory = "请选择不同的目标路径";
inline constexpr const char* kSummaryCaption = "转换完成";

inline std::string Summary(int successes, int failures) {
  return "转换成功 " + std::to_string(successes) + " 个\n转换失败 " + std::to_string(failures) +
         " 个";
}

}  // namespace notice
