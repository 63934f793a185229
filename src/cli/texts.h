// The command's own texts, beside the window's (convert/notices.h): its name,
// usage, help and version, and the words of its messages.
#pragma once

namespace cli::text {

#define QUILLMERE_PROGRAM "quillmere-convert"
#define QUILLMERE_USAGE "用法: " QUILLMERE_PROGRAM " [选项] SOURCE DEST"
#define QUILLMERE_IN_PLACE_USAGE \
  "  或: " QUILLMERE_PROGRAM " --in-place [--backup[=CONTROL]] [--undo] [选项] SOURCE..."

inline constexpr const char* kProgram = QUILLMERE_PROGRAM;
// Printed after a usage error, on a line of its own.
inline constexpr const char* kUsageHint = QUILLMERE_USAGE "（详见 --help）";
inline constexpr const char* kVersion = QUILLMERE_PROGRAM " " QUILLMERE_VERSION "\n";
// --help: "{mask}" stands for the source panel's text mask (listing/masks.h).
inline constexpr const char* kHelp = QUILLMERE_USAGE
    "\n" QUILLMERE_IN_PLACE_USAGE "\n  或: " QUILLMERE_PROGRAM
    " --list-folders SOURCE"
    "\n"
    R"(把文本文件从旧的代码页转换为 Unicode: 默认把代码页 936（GBK）转换为带字节序标记
（FF FE）的 UTF-16LE，与窗口相同；-f 与 -t 选择别的编码与形式。

  SOURCE 为文件夹: 转换源面板勾选“只显示文本文件”时列出的每个文件
      （{mask}，不分大小写，不含隐藏文件），以同名写入文件夹 DEST；
      DEST 不存在时在写入第一个文件时创建。
  SOURCE 为文件: DEST 为已有文件夹时写入 DEST/文件名，否则 DEST 就是输出文件。
  SOURCE 为压缩包（zip、7z、tar 及其压缩形式等，按内容识别）: 其中的文件像 -r
      那样按掩码转换到文件夹 DEST；会离开 DEST 的路径与链接不写入。
  SOURCE 为 - 时读标准输入，DEST 为 - 时写标准输出；“- -”是流式过滤器。
  --in-place: 每个 SOURCE 文件及 SOURCE 文件夹列出的文件就地转换，名字不变。

选项:
  -f, --from-code ENC   源文件的编码（不分大小写，-l 列出全部）: cp936（默认，别名 gbk）、
                        gb18030、cp950（big5）、cp932（shift_jis、sjis）、cp949（uhc、
                        euc-kr），与 Windows 的转换逐字节相同；utf-8、utf-16le、utf-16be
                        （开头的字节序标记说明文件自己的形式）
  -t, --to-code FORM    输出的形式: utf-16le（默认，FF FE 开头）、utf-8（无标记）、
                        utf-8-bom（EF BB BF 开头）、utf-16be（FE FF 开头）
      --strict          含无法转换的字节的文件算作失败，不写入（旧的 DEST 保持不变）；
                        流式过滤器在第一个这样的字节处停止。默认照常写入，替换这些字节
                        并在标准错误上说明
  -l, --list            列出 -f 的编码及其别名与 -t 的形式，然后退出
      --force           标准输出是终端时也写 UTF-16（默认拒绝，UTF-8 照常写）
  -r, --recursive       遍历子文件夹，在 DEST 中建立同样的文件夹结构
                        （不进入隐藏文件夹，跟随链接，每个文件夹只遍历一次）
      --list-folders    不转换，只在标准输出按 -r 遍历的顺序列出它遍历的文件夹，
                        每个是相对于 SOURCE 的路径（SOURCE 本身为“.”），以 NUL 结尾，
                        可交给 parallel -0，每个文件夹一个不加 -r 的任务
  -j, --jobs N          同时转换 N 个文件（默认: 在线处理器的个数）
      --mask "P1;P2"    只转换与掩码相符的文件（写法与面板的掩码相同）
  -a, --all             转换面板不过滤时列出的所有文件（仍不含隐藏文件）
      --skip-unicode    跳过已是 Unicode 的文件（以 FF FE、FE FF 或 EF BB BF 开头，
                        或为含非 ASCII 字符的有效 UTF-8），不算失败
  -k, --keep-time       输出文件保留源文件的修改时间
  -n, --dry-run         只在标准输出逐行列出“SOURCE -> DEST”，不写入也不创建任何东西
      --sync            在汇总之前把写入的文件所在的文件系统写入磁盘（默认不写入，同 cp、rsync）
  -q, --quiet           除用法错误外不输出任何信息
      --in-place        就地转换: 先写到同一文件夹的隐藏临时文件，写入磁盘后改名覆盖
                        原文件；已转换过的文件跳过，再运行一次即可完成被中断的转换；
                        不转换符号链接与有多个硬链接的文件
      --backup[=CONTROL]  覆盖前以备份名保留原文件，同 cp: none、numbered（名字.~N~）、
                        existing（默认）、simple（名字~）
  -S, --suffix SUFFIX   简单备份的后缀（默认 ~），给出即表示要备份
      --undo            用备份还原仍恰好是其转换结果的文件；之后被修改的文件保持原样
      --convert-names   目标中不是 UTF-8 的文件名与文件夹名写为 UTF-8（--in-place 时改名）；
                        转换后相同的第二个名字算作失败，不会覆盖
      --names-from ENC  文件名的编码（默认: -f 为旧代码页时同 -f，否则 cp936）
      --progress        总是显示进度行（默认只在标准错误是终端时显示）
      --no-progress     不显示进度行
  -h, --help            显示本帮助并退出
  -V, --version         显示版本并退出

退出状态:
  0    没有文件失败
  1    有文件转换失败或被拒绝
  2    无法开始: 用法错误、SOURCE 不存在或无法读取、SOURCE 与 DEST 为同一文件夹、
       DEST 无法创建
  130  被 SIGINT 中断；143  被 SIGTERM 中断；129  终端关闭（SIGHUP）；152  CPU 时间用完
       （SIGXCPU）；其他信号（SIGQUIT、SIGUSR1、SIGUSR2）同样是 128 + 信号编号。再来一个
       这样的信号立即结束

示例:
  quillmere-convert 歌词 歌词-unicode
  quillmere-convert -t utf-8 -r 歌词 歌词-utf8
  quillmere-convert -f big5 -t utf-8 舊檔 新檔
  quillmere-convert -r -j 4 --skip-unicode 资料库 资料库-unicode
  quillmere-convert 旧.txt 新.txt
  quillmere-convert --in-place --backup -r -t utf-8 ~/歌词
  quillmere-convert --convert-names -t utf-8 歌词.zip 歌词
  quillmere-convert -r --convert-names --in-place 下载
  gunzip -c 旧.txt.gz | quillmere-convert - - > 新.txt
)";
#undef QUILLMERE_USAGE
#undef QUILLMERE_IN_PLACE_USAGE
#undef QUILLMERE_PROGRAM
inline constexpr const char* kSkipped = "已是Unicode文件，跳过";
// Usage errors of -f and -t, before the name given.
inline constexpr const char* kUnknownEncoding = "未知的编码（-l 列出全部）: ";
inline constexpr const char* kUnknownForm = "未知的输出形式（-l 列出全部）: ";
// --list: before the forms of -t, on their line.
inline constexpr const char* kOutputForms = "-t:";
// After a file whose bytes its encoding did not all map: "{n}" stands for the
// number of characters replaced.
inline constexpr const char* kReplaced = "有 {n} 处字节无法转换，已替换";
// After kReplaced, for code page 936 text holding four-byte GB18030 sequences.
inline constexpr const char* kLooksLikeGb18030 =
    "（含 GB18030 的四字节序列，可用 -f gb18030 读取）";
// --strict: a file not written, and the filter's output cut short.
inline constexpr const char* kUnmappable = "有无法转换的字节，未写入（--strict）";
inline constexpr const char* kUnmappableOutputCut = "有无法转换的字节，输出不完整（--strict）";
// UTF-16 refused on a terminal.
inline constexpr const char* kNotToATerminal =
    "不向终端写 UTF-16 文本（可用 -t utf-8，或加 --force）";
// The summary's line of files with replaced bytes: "{n}" stands for their number.
inline constexpr const char* kFilesWithReplacements = "有 {n} 个文件含无法转换的字节";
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
// --in-place: the files it leaves, and why.
inline constexpr const char* kSymbolicLink = "是符号链接，不原地转换（会改写它指向的文件）";
inline constexpr const char* kHardLinked = "有多个硬链接，不原地转换（替换会使它与其他名字分开）";
// --undo: a file no longer the conversion of its backup, and the summary's
// lines ("{n}" stands for the number of files).
inline constexpr const char* kChangedSinceConversion = "转换之后已被修改，未还原";
inline constexpr const char* kRestored = "还原成功 {n} 个";
inline constexpr const char* kNotRestored = "还原失败 {n} 个";
// An archive's entries that are not written, and why.
inline constexpr const char* kLeavesDestination = "路径会离开 DEST，未写入";
inline constexpr const char* kArchiveLink = "是链接，未写入";
inline constexpr const char* kEncrypted = "已加密，无法读取";
inline constexpr const char* kSameNameWritten = "与本次已写入的文件同名，未写入";
inline constexpr const char* kWithArchive = "- 不能与压缩包一起使用";
// The dry run's mark after a file a run would skip, or refuse.
inline constexpr const char* kPlanSkipped = " (跳过)";
inline constexpr const char* kPlanRefused = " (不转换: 是unicode文件)";
// --json where standard output carries the text or the folders' list.
inline constexpr const char* kJsonNeedsOutput =
    "--json 不能与写到标准输出的转换或 --list-folders 一起使用";
// --files-from: an entry that leads outside SOURCE, and the list unread.
inline constexpr const char* kOutsideSource = "在 SOURCE 之外，未转换";
inline constexpr const char* kListUnreadable = "读取文件列表失败";
inline constexpr const char* kFilesFromNeedsFolder = "--files-from 需要 SOURCE 是文件夹";
// --convert-names --in-place: the summary's line of names written in UTF-8.
inline constexpr const char* kRenamed = "改名 {n} 个";

}  // namespace cli::text
