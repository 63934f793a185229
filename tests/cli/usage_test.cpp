// The command's arguments: bad usage, --help, --version, and the exit status of
// every way a run can end before or without converting a file.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "cli_support.h"
#include "support/temp_dir.h"
#include "support/tmpfs_mount.h"
#include "support/unprivileged.h"

namespace {

using test::Finished;
using test::RunConvert;

// Runs the command with chosen arguments in a fresh temporary folder and compares its exit status,
// standard output and standard error with what is expected. Malformed command lines come from a
// parameter table that feeds one shared test body; the remaining tests build small file trees that
// put a run into one particular state. Status 2 stands for a run that was refused or could not
// start, 1 for a run in which something failed, 0 for the rest. Permission cases do their runs
// inside RunUnprivileged and hand the outcome back as one string, which is compared outside.
constexpr const char* kUsageLine = "用法: quillmere-convert [选项] SOURCE DEST（详见 --help）\n";

// A row of the table below. The name becomes part of the gtest test name, so it must be unique and
// made of letters and digits; the message leaves out the program prefix and the usage line, which
// the test body adds.
struct UsageCase {
  const char* name;
  std::vector<std::string> args;  // "SRC" and "FILE" stand for a folder and a file that exist
  const char* message;
};
// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of UsageCase.
void PrintTo(const UsageCase& c, std::ostream* out) { *out << c.name; }

class BadUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(BadUsage, SaysWhatIsWrongAndExitsWithTwo) {
  test::TempDir dir;
  test::WriteFile(dir / "a.txt", "abc");
  std::vector<std::string> args{"-q"};  // usage errors are shown all the same
  for (const std::string& arg : GetParam().args) {
    // Only an argument equal to the whole placeholder is replaced. "out" stays as written, a path
    // relative to the working directory, which the listing check at the end does not cover.
    args.push_back(arg == "SRC" ? dir.path() : arg == "FILE" ? dir / "a.txt" : arg);
  }
  const Finished run = RunConvert(args);
  EXPECT_EQ(run.status, 2);
  // Equality, not a search: for {"SRC"} standard error must be the line about the two missing
  // paths, then the usage line, and nothing more.
  EXPECT_EQ(run.err, std::string("quillmere-convert: ") + GetParam().message + "\n" + kUsageLine);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(test::ListDirectory(dir.path()), "a.txt") << "nothing may be written";
}

// Options are reported by their long name even when given short: a trailing "-j" yields "--jobs".
// 99999999999 is all digits but does not fit 32 bits, and gets the same message as "0" and "many".
// An empty mask is tried both joined with "=" and as an argument of its own.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadUsage,
    ::testing::Values(
        UsageCase{"NoPaths", {}, "需要 SOURCE 和 DEST 两个参数"},
        UsageCase{"OnePath", {"SRC"}, "需要 SOURCE 和 DEST 两个参数"},
        UsageCase{"ThreePaths", {"SRC", "out", "more"}, "多余的参数: more"},
        UsageCase{"UnknownOption",
                  {"--frobnicate", "SRC", "out"},
                  "未知的选项或多余的参数: --frobnicate"},
        UsageCase{"MaskAndAll",
                  {"--mask", "*.txt", "-a", "SRC", "out"},
                  "--mask 与 -a/--all 不能同时使用"},
        UsageCase{"NoJobs", {"-j", "0", "SRC", "out"}, "值必须是正整数: --jobs"},
        UsageCase{"JobsNotANumber", {"--jobs", "many", "SRC", "out"}, "值必须是正整数: --jobs"},
        UsageCase{"JobsWithoutValue", {"SRC", "out", "-j"}, "选项缺少值: --jobs"},
        UsageCase{"UnknownEncoding",
                  {"-f", "latin-9", "SRC", "out"},
                  "未知的编码（-l 列出全部）: latin-9"},
        UsageCase{
            "UnknownForm", {"-t", "utf-32", "SRC", "out"}, "未知的输出形式（-l 列出全部）: utf-32"},
        UsageCase{"FolderToStandardOutput", {"SRC", "-"}, "- 不能与文件夹一起使用"},
        UsageCase{"StandardInputToFolder", {"-", "SRC"}, "- 不能与文件夹一起使用"},
        UsageCase{
            "FlagGivenAValue", {"--recursive=yes", "SRC", "out"}, "选项不接受值: --recursive"},
        UsageCase{"EmptyMask", {"--mask=", "SRC", "out"}, "选项的值不能为空: --mask"},
        UsageCase{"EmptyMaskApart", {"--mask", "", "SRC", "out"}, "选项的值不能为空: --mask"},
        UsageCase{"JobsOutOfRange", {"-j", "99999999999", "SRC", "out"}, "值必须是正整数: --jobs"},
        UsageCase{"NamesFromAlone",
                  {"--names-from", "gbk", "SRC", "out"},
                  "--names-from 只能与 --convert-names 一起使用"},
        UsageCase{"UndoAlone", {"--undo", "SRC", "out"}, "--undo 只能与 --in-place 一起使用"}),
    [](const auto& info) { return info.param.name; });

TEST(Help, IsChineseOnStandardOutputAndNamesEveryOption) {
  for (const char* flag : {"-h", "--help"}) {
    const Finished run = RunConvert({flag});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(run.out.starts_with("用法: quillmere-convert [选项] SOURCE DEST\n")) << run.out;
    // Matched as exact substrings, spacing and value names included, so rewording "-j, --jobs N"
    // in the help breaks this. An option added to the program is not noticed here until it is
    // added to this list.
    for (const char* option :
         {"-r, --recursive", "-j, --jobs N",        "--mask \"P1;P2\"",   "-a, --all",
          "--skip-unicode",  "-k, --keep-time",     "-n, --dry-run",      "--sync",
          "-q, --quiet",     "--progress",          "--no-progress",      "-h, --help",
          "-V, --version",   "-f, --from-code ENC", "-t, --to-code FORM", "--strict",
          "-l, --list",      "--in-place",          "--backup[=CONTROL]", "-S, --suffix SUFFIX",
          "--undo",          "--convert-names",     "--names-from ENC"}) {
      EXPECT_NE(run.out.find(option), std::string::npos) << option;
    }
  }
}

TEST(Version, IsTheProgramsVersion) {
  for (const char* flag : {"-V", "--version"}) {
    const Finished run = RunConvert({flag});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "quillmere-convert 1.0.0.0\n");
    EXPECT_EQ(run.err, "");
  }
}

// A run that cannot start: status 2, one line, nothing written anywhere.
TEST(ExitStatus, RunsThatCannotStart) {
  test::TempDir dir;
  test::WriteTree(dir.path(), {{"src/a.txt", "abc"}, {"a-file", "x"}});
  const std::string src = dir / "src";
  // A second path to the source folder that a plain comparison of path strings would take for a
  // different one.
  ASSERT_EQ(::symlink(src.c_str(), (dir / "link").c_str()), 0);
  // The system's reason is taken from strerror, so the expected wording follows the C library.
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{dir / "missing", dir / "out"},
       dir / "missing" + ": 打开文件失败: " + std::string(std::strerror(ENOENT))},
      {{"-r", dir / "missing.txt", dir / "out"},
       dir / "missing.txt" + ": 打开文件失败: " + std::string(std::strerror(ENOENT))},
      {{src, src}, "请选择不同的目标路径"},
      {{src, src + "/../src/"}, "请选择不同的目标路径"},
      {{src, dir / "link"}, "请选择不同的目标路径"},
      {{src, dir / "a-file"},
       dir / "a-file" + ": 新建文件夹失败: " + std::string(std::strerror(ENOTDIR))},
      {{src, dir / "a-file/out"},
       dir / "a-file/out" + ": 新建文件夹失败: " + std::string(std::strerror(ENOTDIR))},
  };
  // Taken once before the loop and compared once after it, so it covers all the cases together;
  // TreeContents lists folders too, so even an empty "out" would show.
  const auto before = test::TreeContents(dir.path());
  for (const auto& c : cases) {
    const Finished run = RunConvert(c.args);
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_EQ(run.err, "quillmere-convert: " + c.message + "\n");
    EXPECT_EQ(run.out, "");
  }
  EXPECT_EQ(test::TreeContents(dir.path()), before);
}

// As nobody: root reads every folder.
TEST(ExitStatus, UnreadableFolders) {
  test::TempDir dir;
  test::WriteTree(dir.path(), {{"src/a.txt", "abc"}, {"src/locked/b.txt", "b"}});
  // The unprivileged user has to create "out" in here.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  const std::string src = dir / "src";
  const std::string locked = dir / "src/locked";
  // 0300 has no read bit for anyone, so the folder cannot be listed.
  ASSERT_EQ(::chmod(locked.c_str(), 0300), 0);
  const auto run_as_nobody = [&](const std::vector<std::string>& args) {
    return test::RunUnprivileged([&] {
      const Finished run = RunConvert(args);
      return std::to_string(run.status) + " " + run.err;
    });
  };
  // The source itself: the run cannot start.
  ASSERT_EQ(::chmod(src.c_str(), 0300), 0);
  // No summary follows the message, since the run ended before any file was counted.
  EXPECT_EQ(run_as_nobody({src, dir / "out"}), "2 quillmere-convert: " + src + ": 读取文件失败\n");
  EXPECT_FALSE(test::Exists(dir / "out"));
  // A subfolder of the walk: named and counted, the rest converted.
  ASSERT_EQ(::chmod(src.c_str(), 0755), 0);
  // The source can be listed again while the subfolder still cannot. The folder counts as one
  // failure beside the one converted file, hence SummaryLines(1, 1), and the status is 1 because
  // the run did start.
  EXPECT_EQ(run_as_nobody({"-r", src, dir / "out"}),
            "1 quillmere-convert: " + locked + ": 读取文件失败\n" + test::SummaryLines(1, 1));
  EXPECT_EQ(test::ListDirectory(dir / "out"), "a.txt");
}

// As nobody: a message names the step that failed and the system's reason.
TEST(ExitStatus, MessagesNameTheStepAndTheReason) {
  test::TempDir dir;
  test::WriteTree(dir.path(), {{"src/a.txt", "a"}, {"src/b.txt", "b"}, {"closed/x", ""}});
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  const std::string unreadable = dir / "src/a.txt", closed = dir / "closed";
  ASSERT_EQ(::chmod(unreadable.c_str(), 0), 0);
  // 0555 lets the folder be entered and listed, but no file be created in it.
  ASSERT_EQ(::chmod(closed.c_str(), 0555), 0);
  const std::string report = test::RunUnprivileged([&] {
    const Finished read = RunConvert({unreadable, dir / "a-out.txt"});
    const Finished create = RunConvert({dir / "src/b.txt", closed + "/b.txt"});
    return std::to_string(read.status) + " " + read.err + std::to_string(create.status) + " " +
           create.err;
  });
  // A single source that cannot be opened ends with 2 and is named by its source path; a
  // destination that cannot be created ends with 1 and is named by its destination path.
  EXPECT_EQ(report, "2 quillmere-convert: " + unreadable + ": 打开文件失败: " +
                        std::strerror(EACCES) + "\n1 quillmere-convert: " + closed +
                        "/b.txt: 新建文件失败: " + std::strerror(EACCES) + "\n");
}

TEST(ExitStatus, NothingToConvertIsNoFailure) {
  test::TempDir dir;
  // Each file is passed over for a different reason: a.doc by the default mask, .hidden.txt as a
  // hidden file, sub/b.txt because -r is not given.
  test::WriteTree(dir.path(),
                  {{"src/a.doc", "x"}, {"src/.hidden.txt", "x"}, {"src/sub/b.txt", "b"}});
  const Finished run = RunConvert({dir / "src", dir / "out"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "quillmere-convert: 没有可转换的文件\n");
  EXPECT_FALSE(test::Exists(dir / "out")) << "a run with nothing to write creates nothing";
}

TEST(ExitStatus, OneFileFailedIsOne) {
  test::TempDir dir;
  // FE FF is the UTF-16 big-endian byte order mark, so b.txt is refused as Unicode already, while
  // a.txt is still converted.
  test::WriteTree(dir.path(), {{"src/a.txt", "a"}, {"src/b.txt", "\xFE\xFF"}});
  const Finished run = RunConvert({dir / "src", dir / "out"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "quillmere-convert: " + dir / "src/b.txt" + ": 是unicode文件\n" +
                         test::SummaryLines(1, 1));
}

TEST(ExitStatus, FullDestinationIsAWriteFailure) {
  test::TempDir dir;
  const std::string out = dir / "out";
  ASSERT_EQ(::mkdir(out.c_str(), 0755), 0);
  const test::TmpfsMount mount(out, "size=64k");
  if (!mount.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << mount.error();
  // The output is UTF-16LE by default, two bytes for each ASCII letter: 100000 letters need about
  // 200000 bytes, far more than the 65536 of the mount. The source lies outside the mount and
  // takes none of its space.
  test::WriteTree(dir.path(), {{"src/big.txt", std::string(100000, 'x')}, {"src/small.txt", "s"}});
  // With one job the two files do not compete for the space: small.txt fits once what was written
  // of big.txt has been given back.
  const Finished run = RunConvert({"-j", "1", dir / "src", out});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "quillmere-convert: " + out + "/big.txt: 写入文件失败: " +
                         std::strerror(ENOSPC) + "\n" + test::SummaryLines(1, 1));
  EXPECT_EQ(test::ListDirectory(out), "small.txt") << "no partial file";
}

}  // namespace
