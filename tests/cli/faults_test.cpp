// Faults of the command's surroundings: standard error closed early, threads
// that cannot be had, ".." after a link, the filter onto its own input, names
// that would forge a message line, a DEST with a trailing slash, and UTF-16
// onto a terminal.

#include <fcntl.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cstring>

#include <cstdlib>
#include <map>
#include <string>

#include "cli_support.h"
#include "support/temp_dir.h"

namespace {

using test::Finished;
using test::RunConvert;

// A shell's command line with the program's path quoted in it.
std::string Shell(const std::string& command) {
  return "program='" + test::ConvertProgram() + "'; " + command;
}

TEST(Faults, StandardErrorClosedEarlyEndsNoConversion) {
  test::TempDir dir;
  std::map<std::string, std::string> files;
  for (int i = 0; i < 40; ++i) files["src/" + std::to_string(i) + ".txt"] = "abc";
  test::WriteTree(dir.path(), files);
  const Finished run = test::RunProgram(
      "/bin/bash", {"-c",
                    Shell("\"$program\" --progress -j 2 \"$1\" \"$2\" 2>&1 | head -c 1 "
                          ">/dev/null; echo \"${PIPESTATUS[0]}\""),
                    "bash", dir / "src", dir / "out"});
  EXPECT_EQ(run.out, "0\n") << "the exit status, not a death by SIGPIPE";
  EXPECT_EQ(test::TreeContents(dir / "out").size(), 40u);
}

// Under a limit of one process for its user, no thread can be started: the run
// goes on with the one it has. The user is one of its own (no other process of
// it may count against the limit).
TEST(Faults, ThreadsThatCannotStartLeaveTheWorkToTheOthers) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as another user with a limit";
  test::TempDir dir;
  const std::string work = dir / "work";
  test::WriteTree(work, {{"src/a.txt", "a"}, {"src/b.txt", "b"}, {"src/c.txt", "c"}});
  ::chmod(dir.path().c_str(), 0755);
  for (const std::string& folder : {work, work + "/src"}) ::chmod(folder.c_str(), 0777);
  // Under AddressSanitizer, its leak check at the end needs a thread of its own.
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string asan_options =
      "ASAN_OPTIONS=" + std::string(asan != nullptr ? asan : "") + ":detect_leaks=0";
  const Finished run = test::RunProgram(
      "/usr/bin/prlimit", {"--nproc=1:1", "setpriv", "--reuid=64123", "--regid=64123",
                           "--clear-groups", "env", asan_options, test::ConvertProgram(), "-j", "4",
                           "--progress", work + "/src", work + "/out"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(test::ListDirectory(work + "/out"), "a.txt b.txt c.txt");
}

// "link/../notes.txt" is the notes.txt beside the link's target, as the kernel
// and cp read it, never the one beside the link.
TEST(Faults, DotDotAfterALinkIsResolvedAsTheKernelResolvesIt) {
  test::TempDir dir;
  test::WriteTree(dir.path(), {{"a.txt", "a"}, {"other/sub/keep", ""}, {"notes.txt", "mine"}});
  ASSERT_EQ(::symlink("other/sub", (dir / "lnk").c_str()), 0);
  const Finished run = RunConvert({dir / "a.txt", dir / "lnk/../notes.txt"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(test::ReadFile(dir / "notes.txt"), "mine");
  EXPECT_EQ(test::ReadFile(dir / "other/notes.txt"), std::string("\xFF\xFE"
                                                                 "a\0",
                                                                 4));
}

TEST(Faults, TheFilterRefusesToAppendToItsOwnInput) {
  test::TempDir dir;
  test::WriteFile(dir / "a.txt", "abc");
  const Finished run = test::RunProgram(
      "/bin/bash",
      {"-c", Shell("\"$program\" - - <\"$1\" >>\"$1\"; echo $?"), "bash", dir / "a.txt"});
  EXPECT_EQ(run.out, "1\n");
  EXPECT_EQ(run.err, "quillmere-convert: -: 打开文件失败: 是源文件本身\n");
  EXPECT_EQ(test::ReadFile(dir / "a.txt"), "abc");
}

// A name holding a line feed is quoted as coreutils quotes it, in messages and
// in the dry run's list: it cannot pass for a line of its own.
TEST(Faults, NamesThatWouldForgeALineAreQuoted) {
  test::TempDir dir;
  const std::string name = "x\nquillmere-convert: fake: it.txt";
  test::WriteTree(dir.path(), {{"src/" + name, "a\xC4"}});
  const std::string quoted = "x'$'\\n''quillmere-convert: fake: it.txt'";
  const Finished dry = RunConvert({"-n", dir / "src", dir / "out"});
  EXPECT_EQ(dry.out, "'" + dir / "src/" + quoted + " -> '" + dir / "out/" + quoted + "\n");
  const Finished run = RunConvert({dir / "src", dir / "out"});
  EXPECT_EQ(test::Lines(run.err).front(),
            "quillmere-convert: '" + dir / "src/" + quoted + ": 有 1 处字节无法转换，已替换");
}

// "DEST/" names a folder: with no such folder, nothing is made, as cp refuses.
TEST(Faults, ATrailingSlashOnDestNamesAFolder) {
  test::TempDir dir;
  test::WriteFile(dir / "a.txt", "a");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{dir / "a.txt", dir / "newdir/"},
        std::vector<std::string>{"-", dir / "newdir/"}}) {
    const Finished run = RunConvert(args, "a");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "quillmere-convert: " + dir / "newdir/" +
                           ": 新建文件失败: " + std::string(std::strerror(ENOTDIR)) + "\n");
    EXPECT_FALSE(test::Exists(dir / "newdir"));
  }
}

// A folder reached by its own name and through a link (which sorts first) is
// written under its own name; a folder only a link reaches, under the link's.
TEST(Faults, AFolderReachedThroughALinkTooIsWrittenUnderItsOwnName) {
  test::TempDir dir;
  test::WriteTree(dir.path(), {{"lt/歌词/a.txt", "a"}, {"elsewhere/b.txt", "b"}});
  ASSERT_EQ(::symlink("歌词", (dir / "lt/lyrics-shortcut").c_str()), 0);
  ASSERT_EQ(::symlink("../elsewhere", (dir / "lt/more").c_str()), 0);
  const Finished run = RunConvert({"-r", dir / "lt", dir / "lto"});
  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<std::string> paths;
  for (const auto& [path, bytes] : test::TreeContents(dir / "lto")) paths.push_back(path);
  EXPECT_EQ(paths, (std::vector<std::string>{"more/", "more/b.txt", "歌词/", "歌词/a.txt"}));
}

// A link to a file outside SOURCE is followed, as the panel lists it; a private
// file stays private in its conversion.
TEST(Faults, ALinkToAPrivateFileOutsideSourceGivesAPrivateFile) {
  test::TempDir dir;
  test::WriteTree(dir.path(), {{"secret/key.txt", "k"}, {"src/a.txt", "a"}});
  ASSERT_EQ(::chmod((dir / "secret/key.txt").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("../secret/key.txt", (dir / "src/key.txt").c_str()), 0);
  const Finished run = RunConvert({dir / "src", dir / "out"});
  EXPECT_EQ(run.status, 0) << run.err;
  struct stat converted;
  ASSERT_EQ(::stat((dir / "out/key.txt").c_str(), &converted), 0);
  EXPECT_EQ(converted.st_mode & 0777, 0600u);
}

// A folder deeper than PATH_MAX cannot be walked by its path: it fails, named,
// in the run and in the dry run, instead of being left out in silence.
TEST(Faults, AFolderTooDeepToWalkIsAFailure) {
  test::TempDir dir;
  test::WriteTree(dir.path(), {{"src/top.txt", "a"}});
  int at = ::open((dir / "src").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const std::string name(200, 'd');
  for (int depth = 0; depth < 25 && at >= 0; ++depth) {
    ASSERT_EQ(::mkdirat(at, name.c_str(), 0755), 0);
    const int next = ::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(at);
    at = next;
  }
  ASSERT_GE(at, 0);
  const int file = ::openat(at, "deep.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(file, 0);
  ::close(file);
  ::close(at);
  for (const bool dry : {true, false}) {
    std::vector<std::string> args{"-r", dir / "src", dir / "out"};
    if (dry) args.insert(args.begin(), "-n");
    const Finished run = RunConvert(args);
    EXPECT_EQ(run.status, 1) << (dry ? "dry run" : "run");
    EXPECT_NE(run.err.find(": 读取文件失败"), std::string::npos) << run.err;
  }
  EXPECT_EQ(test::ListDirectory(dir / "out"), "top.txt");
}

// UTF-16 is no text for a terminal: refused there unless --force; UTF-8 goes
// through. script(1) gives the command a terminal for standard output.
TEST(Faults, Utf16IsNotWrittenToATerminal) {
  test::TempDir dir;
  test::WriteFile(dir / "a.txt", "hello");
  const auto on_terminal = [&](const std::string& options) {
    return test::RunProgram(
        "/usr/bin/script",
        {"-qec", Shell("\"$program\" " + options + " - - <'" + dir / "a.txt" + "'"), "/dev/null"});
  };
  const Finished refused = on_terminal("");
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.out.find("不向终端写 UTF-16 文本"), std::string::npos) << refused.out;
  const Finished utf8 = on_terminal("-t utf-8");
  EXPECT_EQ(utf8.status, 0);
  EXPECT_NE(utf8.out.find("hello"), std::string::npos);
  const Finished forced = on_terminal("--force");
  EXPECT_EQ(forced.status, 0);
  EXPECT_NE(forced.out.find(std::string("h\0e\0", 4)), std::string::npos);
}

// Standard output closed by its reader: the command ends quietly with 141, as
// if SIGPIPE (which it ignores) had ended it.
TEST(Faults, StandardOutputClosedEndsQuietlyWith141) {
  test::TempDir dir;
  std::string text;
  while (text.size() < (std::size_t{4} << 20)) text += "\xC4\xE3\xBA\xC3 hello\n";
  test::WriteFile(dir / "big.txt", text);
  std::map<std::string, std::string> files;
  for (int i = 0; i < 3000; ++i)
    files["src/" + std::string(80, 'n') + std::to_string(i) + ".txt"] = "";
  test::WriteTree(dir.path(), files);
  for (const std::string& command : {std::string("\"$program\" - - < \"$1/big.txt\""),
                                     std::string("\"$program\" \"$1/big.txt\" -"),
                                     std::string("\"$program\" -n \"$1/src\" \"$1/out\"")}) {
    const Finished run = test::RunProgram(
        "/bin/bash",
        {"-c", Shell(command + " 2>\"$1/err\" | head -c 1 >/dev/null; echo \"${PIPESTATUS[0]}\""),
         "bash", dir.path()});
    EXPECT_EQ(run.out, "141\n") << command;
    EXPECT_EQ(test::ReadFile(dir / "err"), "") << command;
  }
}

}  // namespace
