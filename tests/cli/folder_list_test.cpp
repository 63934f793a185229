// --list-folders: the folders a recursive run walks, each relative to SOURCE and
// ended by a NUL byte, in the walk's order; one run without -r for each of them
// writes what one recursive run writes.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cstring>

#include <filesystem>

#include "cli_support.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace {

using test::Finished;
using test::RunConvert;

// The names, each ended by a NUL byte, as the command writes them.
std::string NulEnded(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) list += name + '\0';
  return list;
}

std::vector<std::string> NulSplit(std::string_view list) {
  std::vector<std::string> names;
  for (std::size_t start = 0, end; (end = list.find('\0', start)) != std::string::npos;
       start = end + 1) {
    names.emplace_back(list.substr(start, end - start));
  }
  return names;
}

class FolderList : public ::testing::Test {
 protected:
  // A tree with a hidden folder, folders without text files, a link to a folder
  // outside it, a folder that a link reaches too, and a link back to the top.
  void SetUp() override {
    test::WriteTree(src_, {{"a.txt", "a"},
                           {"one/b.txt", "b"},
                           {"one/two/c.txt", "c"},
                           {"one/no-text/d.doc", "d"},
                           {".hidden/e.txt", "e"},
                           {"other/f.txt", "f"},
                           {"歌手 A/专辑 1/01.lrc", "\xC4\xE3"}});
    test::WriteTree(dir_ / "elsewhere",
                    {{"g.txt", "g"}, {"deeper/h.txt", "h"}, {".git/x.txt", "x"}});
    std::filesystem::create_directories(src_ + "/empty");
    Link("..", "one/loop");               // the top again: walked once
    Link("other", "zz-again");            // a folder reached by its own name too
    Link(dir_ / "elsewhere", "linked");   // only this link reaches that folder
    Link("歌手 A/专辑 1", "0-shortcut");  // listed before the folder it leads to
  }
  void Link(const std::string& target, const std::string& at) {
    ASSERT_EQ(::symlink(target.c_str(), (src_ + "/" + at).c_str()), 0) << at;
  }

  test::TempDir dir_;
  std::string src_ = dir_ / "src";
};

const std::vector<std::string> kWalk = {".",       "empty",        "one",    "one/no-text",
                                        "one/two", "other",        "歌手 A", "歌手 A/专辑 1",
                                        "linked",  "linked/deeper"};

TEST_F(FolderList, IsTheRecursiveWalkRelativeToSource) {
  const Finished run = RunConvert({"--list-folders", src_});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, NulEnded(kWalk)) << "hidden folders left out, each folder once, under the "
                                         "name the recursive run writes it by";
  // SOURCE as given: with a trailing "/", through "..", relative to the
  // working folder; options that choose files change nothing.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--list-folders", src_ + "/"},
        {"--list-folders", src_ + "/one/.."},
        {"--list-folders", "-q", "--mask", "*.doc", src_},
        {"-a", "--list-folders", src_}}) {
    EXPECT_EQ(RunConvert(args).out, NulEnded(kWalk)) << args[1];
  }
  EXPECT_EQ(NulSplit(RunConvert({"--list-folders", src_ + "/one"}).out),
            (std::vector<std::string>{".", "no-text", "two", "loop", "loop/empty", "loop/other",
                                      "loop/歌手 A", "loop/歌手 A/专辑 1", "loop/linked",
                                      "loop/linked/deeper"}))
      << "a link back to a folder above SOURCE is walked as -r walks it";
}

TEST_F(FolderList, OneRunPerFolderWritesWhatOneRecursiveRunWrites) {
  const std::string whole = dir_ / "whole";
  const std::string jobs = dir_ / "jobs";
  const Finished recursive = RunConvert({"-q", "-r", src_, whole});
  ASSERT_EQ(recursive.status, 0) << recursive.err;
  const Finished list = RunConvert({"--list-folders", src_});
  ASSERT_EQ(list.status, 0);
  for (const std::string& folder : NulSplit(list.out)) {
    const Finished job = RunConvert({"-q", src_ + "/" + folder, jobs + "/" + folder});
    EXPECT_EQ(job.status, 0) << folder << ": " << job.err;
  }
  EXPECT_EQ(test::TreeContents(jobs), test::TreeContents(whole));
  EXPECT_TRUE(test::Exists(whole + "/linked/deeper/h.txt"));
  EXPECT_FALSE(test::Exists(whole + "/zz-again") || test::Exists(whole + "/0-shortcut") ||
               test::Exists(whole + "/empty") || test::Exists(whole + "/.hidden"));
}

// As nobody: root reads every folder.
TEST_F(FolderList, UnreadableFolderKeepsItsPlaceAndIsNamed) {
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
  const std::string locked = src_ + "/one";
  ASSERT_EQ(::chmod(locked.c_str(), 0300), 0);
  const std::string run = test::RunUnprivileged([&] {
    const Finished list = RunConvert({"--list-folders", src_});
    return std::to_string(list.status) + " " + list.err + list.out;
  });
  ASSERT_EQ(::chmod(locked.c_str(), 0755), 0);
  EXPECT_EQ(run, "1 quillmere-convert: " + locked + ": 读取文件失败\n" +
                     NulEnded({".", "empty", "one", "other", "歌手 A", "歌手 A/专辑 1", "linked",
                               "linked/deeper"}))
      << "the job given that folder fails in its turn, and says why";
}

TEST_F(FolderList, SourceOnly) {
  test::WriteFile(dir_ / "file.txt", "x");
  const std::string hint = "用法: quillmere-convert [选项] SOURCE DEST（详见 --help）\n";
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{}, 2, "quillmere-convert: --list-folders 需要一个 SOURCE\n" + hint},
      {{src_, dir_ / "out"}, 2, "quillmere-convert: 多余的参数: " + dir_ / "out" + "\n" + hint},
      {{"-"}, 2, "quillmere-convert: --list-folders 不能与 - 一起使用\n" + hint},
      {{"--in-place", src_},
       2,
       "quillmere-convert: --list-folders 不能与 --in-place 一起使用\n" + hint},
      {{dir_ / "missing"},
       2,
       "quillmere-convert: " + dir_ / "missing" +
           ": 打开文件失败: " + std::string(std::strerror(ENOENT)) + "\n"},
      {{dir_ / "file.txt"},
       2,
       "quillmere-convert: " + dir_ / "file.txt" +
           ": 读取文件失败: " + std::string(std::strerror(ENOTDIR)) + "\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"--list-folders"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Finished run = RunConvert(args);
    EXPECT_EQ(run.status, c.status) << args.back();
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
  }
  EXPECT_FALSE(test::Exists(dir_ / "out"));
  const Finished help = RunConvert({"--help"});
  EXPECT_NE(help.out.find("  或: quillmere-convert --list-folders SOURCE\n"), std::string::npos);
  EXPECT_NE(help.out.find("      --list-folders    "), std::string::npos);
}

}  // namespace
