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
// The summary's last line after a stop signal: kInterrupted, the count, kNotConverted.
inline constexpr const char* kInterrupted = "已中断，";
inline constexpr const char* kNotConverted = " 个文件未转换";

// What failed, in "PATH: WHAT: REASON".
inline constexpr const char* kOpenFailed = "打开文件失败";
inline constexpr const char* kRenameFailed = "重命名文件失败";
inline constexpr const char* kLockFailed = "锁定文件失败";
// Reasons no error number gives.
inline constexpr const char* kShortRead = "读到的字节少于文件的长度";
inline constexpr const char* kNotARegularFile = "不是普通文件";
inline constexpr const char* kIsTheSource = "是源文件本身";
inline constexpr const char* kNoWriteBit = "只读文件";
inline constexpr const char* kClaimedByRun = "是本次转换的源文件或已写入的文件";

}  // namespace cli::text
