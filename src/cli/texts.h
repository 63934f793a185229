// The command's own texts, beside the window's (convert/notices.h, convert/run_notices.h).
#pragma once

namespace cli::text {

inline constexpr const char* kProgram = "quillmere-convert";
inline constexpr const char* kSkipped = "已是Unicode文件，跳过";
inline constexpr const char* kFolderCreateFailed = "新建文件夹失败";
inline constexpr const char* kWithFolder = "- 不能与文件夹一起使用";
// The summary's third line, with --skip-unicode: kSkips, the count, kCount.
inline constexpr const char* kSkips = "跳过 ";
inline constexpr const char* kCount = " 个";

}  // namespace cli::text
