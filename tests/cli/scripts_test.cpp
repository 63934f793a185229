// The command in scripts: a list of files (--files-from, -0), and a dry run
// that tells what a run would do with each file.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cli_support.h"
#include "support/temp_dir.h"

namespace {

using test::Finished;
using test::RunConvert;

TEST(FilesFrom, ListedFilesMirroredUnderDestWhateverTheMask) {
  test::TempDir dir;
  test::WriteTree(dir.path(), {{"src/a.txt", "a"},
                               {"src/sub/b.doc", "b"},
                               {"src/sub/c.txt", "c"},
                               {"src/sub/d.doc", "d"},
                               {"src/not-listed.txt", "n"},
                               {"outside/x.txt", "x"}});
  ASSERT_EQ(::symlink("../outside", (dir / "src/link").c_str()), 0);
  const std::string src = dir / "src", out = dir / "out";
  for (const bool nul : {false, true}) {
    const char separator = nul ? '\0' : '\n';
    std::string list;
    for (const char* entry : {"a.txt", "./sub//b.doc", "sub", "../outside/x.txt", "link/x.txt",
                              "/etc/hostname", "sub/../../outside/x.txt", "missing.txt"}) {
      list += entry;
      list += separator;
    }
    std::vector<std::string> args{"--files-from", "-", "-j", "1", src, out};
    if (nul) args.insert(args.begin(), "-0");
    const Finished run = RunConvert(args, list);
    EXPECT_EQ(run.status, 1);
    for (const char* outside :
         {"/../outside/x.txt", "/link/x.txt", "//etc/hostname", "/sub/../../outside/x.txt"}) {
      EXPECT_NE(run.err.find(src + outside + ": 在 SOURCE 之外，未转换"), std::string::npos)
          << outside << "\n"
          << run.err;
    }
    EXPECT_NE(run.err.find(test::SummaryLines(3, 5)), std::string::npos) << run.err;
    // A listed file whatever the mask; a listed folder as a folder run lists it.
    EXPECT_EQ(test::TreeContents(out),
              (std::map<std::string, std::string>{{"a.txt", test::IconvConverted("a")},
                                                  {"sub/", ""},
                                                  {"sub/b.doc", test::IconvConverted("b")},
                                                  {"sub/c.txt", test::IconvConverted("c")}}));
    std::filesystem::remove_all(out);
  }
  test::WriteFile(dir / "list", "a.txt\n");
  EXPECT_EQ(RunConvert({"--files-from", dir / "list", src + "/a.txt", out}).status, 2);
  EXPECT_EQ(RunConvert({"--files-from", dir / "no-such-list", src, out}).status, 2);
}

// The dry run reads each file's first bytes: what a run would refuse, or skip,
// is marked; -0 gives records of source, destination and action.
TEST(DryRun, MarksWhatARunWouldRefuseOrSkip) {
  test::TempDir dir;
  test::WriteTree(dir.path(), {{"src/a.txt", "\xC4\xE3"},
                               {"src/le.txt",
                                "\xFF\xFE"
                                "a"},
                               {"src/utf8.txt", "\xE4\xBD\xA0"},
                               {"src/there.txt", "t"},
                               {"out/there.txt", "old"}});
  const std::string src = dir / "src", out = dir / "out";
  const Finished plan = RunConvert({"-n", "--skip-unicode", "--no-clobber", src, out});
  EXPECT_EQ(plan.status, 0) << plan.err;
  EXPECT_EQ(plan.out, src + "/a.txt -> " + out + "/a.txt\n" + src + "/le.txt -> " + out +
                          "/le.txt (不转换: 是unicode文件)\n" + src + "/there.txt -> " + out +
                          "/there.txt (跳过)\n" + src + "/utf8.txt -> " + out +
                          "/utf8.txt (跳过)\n");
  const Finished records = RunConvert({"-n", "-0", src + "/le.txt", out + "/le.txt"});
  EXPECT_EQ(records.out, src + "/le.txt" + '\0' + out + "/le.txt" + '\0' + "refuse" + '\0');
}

// --json: a record for each file as it ends, between "begin" and "summary";
// a name that is not UTF-8 as base64 bytes; a failure's stable name.
TEST(Json, ARecordForEachFile) {
  test::TempDir dir;
  const std::string gbk_name = "\xB8\xE8\xB4\xCA.txt";  // 歌词 in GBK
  test::WriteTree(dir.path(), {{"src/a.txt", "a\x81"},  // a lead byte at the end: replaced
                               {"src/" + gbk_name, "b"},
                               {"src/u.txt", "\xE4\xBD\xA0"},
                               {"src/z.txt", "z"}});
  ASSERT_EQ(::mkdir((dir / "out").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((dir / "out/z.txt").c_str(), 0755), 0);  // in the way
  const std::string src = dir / "src", out = dir / "out";
  const Finished run = RunConvert({"--json", "--skip-unicode", "-j", "1", src, out});
  EXPECT_EQ(run.status, 1);
  const std::string bytes =
      test::RunProgram("/usr/bin/base64", {"-w", "0"}, src + "/" + gbk_name).out;
  const std::string bytes_out =
      test::RunProgram("/usr/bin/base64", {"-w", "0"}, out + "/" + gbk_name).out;
  const std::string kinds = R"(,"from":"cp936","to":"utf-16le",)";
  const std::vector<std::string> expected{
      R"({"type":"begin","source":{"text":")" + src + R"("},"destination":{"text":")" + out +
          R"("}})",
      R"({"type":"file","source":{"text":")" + src + R"(/a.txt"},"destination":{"text":")" + out +
          R"(/a.txt"})" + kinds +
          R"("outcome":"written","message":"有 1 处字节无法转换，已替换","replaced":1})",
      R"({"type":"file","source":{"text":")" + src + R"(/u.txt"},"destination":{"text":")" + out +
          R"(/u.txt"})" + kinds + R"("outcome":"skipped","message":"已是Unicode文件，跳过"})",
      R"({"type":"file","source":{"text":")" + src + R"(/z.txt"},"destination":{"text":")" + out +
          R"(/z.txt"})" + kinds +
          R"("outcome":"failed","message":"新建文件失败: 不是普通文件","error":"create:not-a-regular-file"})",
      R"({"type":"file","source":{"bytes":")" + bytes + R"("},"destination":{"bytes":")" +
          bytes_out + R"("})" + kinds + R"("outcome":"written","replaced":0})",
      R"({"type":"summary","written":2,"failed":1,"skipped":1,"with_replacements":1,"interrupted":false})",
  };
  EXPECT_EQ(test::Lines(run.out), expected);
  EXPECT_NE(run.err.find(test::SummaryLines(2, 1)), std::string::npos) << "messages stay";
  // Where standard output carries the text, there is no room for the records.
  EXPECT_EQ(RunConvert({"--json", src + "/a.txt", "-"}).status, 2);
}

// The messages in the user's language, as gettext chooses it: English by
// default, the window's Chinese under a zh_CN locale (made with localedef where
// the machine lacks it), LANGUAGE before the rest; never half of each.
TEST(Language, ChosenByTheLocale) {
  const Finished locales = test::RunProgram("/usr/bin/locale", {"-a"});
  if (locales.out.find("zh_CN.utf8") == std::string::npos) {
    const Finished made =
        test::RunProgram("/usr/bin/localedef", {"-i", "zh_CN", "-f", "UTF-8", "zh_CN.UTF-8"});
    if (made.status != 0)
      GTEST_SKIP() << "no zh_CN.UTF-8 locale, and localedef failed: " << made.err;
  }
  struct Case {
    std::vector<std::string> environment;
    const char* usage;    // the first line of --help
    const char* unknown;  // the line about an unknown option
  };
  const char* const english_usage = "Usage: quillmere-convert [OPTION]... SOURCE DEST";
  const char* const english_unknown =
      "quillmere-convert: unknown option or argument too many: --frobnicate";
  const char* const chinese_usage = "用法: quillmere-convert [选项] SOURCE DEST";
  const char* const chinese_unknown = "quillmere-convert: 未知的选项或多余的参数: --frobnicate";
  for (const Case& c : std::vector<Case>{
           {{"LANG=C.UTF-8"}, english_usage, english_unknown},
           {{"LANG=zh_CN.UTF-8"}, chinese_usage, chinese_unknown},
           {{"LC_ALL=zh_CN.UTF-8", "LANG=C.UTF-8"}, chinese_usage, chinese_unknown},
           {{"LC_MESSAGES=zh_CN.UTF-8", "LANG=C.UTF-8"}, chinese_usage, chinese_unknown},
           {{"LANG=zh_CN.UTF-8", "LANGUAGE=en"}, english_usage, english_unknown},
           {{"LANG=C.UTF-8", "LANGUAGE=zh_CN"}, chinese_usage, chinese_unknown},
       }) {
    std::vector<std::string> args{"-u", "LANGUAGE", "-u", "LC_ALL"};
    args.insert(args.end(), c.environment.begin(), c.environment.end());
    args.push_back(test::ConvertProgram());
    std::vector<std::string> help = args, wrong = args;
    help.push_back("--help");
    wrong.insert(wrong.end(), {"--frobnicate", "a", "b"});
    const std::string label = testing::PrintToString(c.environment);
    EXPECT_EQ(test::Lines(test::RunProgram("/usr/bin/env", help).out).front(), c.usage) << label;
    const Finished error = test::RunProgram("/usr/bin/env", wrong);
    EXPECT_EQ(error.status, 2) << label;
    EXPECT_EQ(test::Lines(error.err).front(), c.unknown) << label;
  }
}

}  // namespace
