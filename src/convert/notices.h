// Texts of the conversion's notices.
#pragma once

namespace notice {

inline constexpr const char* kCaption = "提示";
inline constexpr const char* kFileMissing = "该文件不存在";
inline constexpr const char* kAlreadyUnicode = "是unicode文件";  // after the path and a line feed
inline constexpr const char* kReadFailed = "读取文件失败";
inline constexpr const char* kCreateFailed = "新建文件失败";
inline constexpr const char* kWriteFailed = "写入文件失败";
inline constexpr const char* kOutOfMemory = "内存不足";

}  // namespace notice
