// Folder runs and single files: the bytes against iconv, the files the panel
// lists, -r, -j, --skip-unicode, -k, -n, -q, --sync, and the messages.

#include <fcntl.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cstring>

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "cli_support.h"
#include "support/snapshot.h"
#include "support/temp_dir.h"

namespace {

using test::Finished;
using test::RunConvert;
using Tree = std::map<std::string, std::string>;

// The expected bytes come from iconv and not from the program under test, so a fault in the
// conversion can't hide in both sides of a comparison.
std::string Converted(std::string_view text) { return test::IconvConverted(text); }

// Gives each test a source tree, a destination two levels deep that doesn't exist yet, and a check
// at the end that the run left its sources as they were. A test that changes the sources itself,
// after Sources() or Link(), has to take before_ again, or TearDown reports the test's own change.
class FolderRun : public ::testing::Test {
 protected:
  void TearDown() override {
    // An empty snapshot turns the check off: the test never called Sources(), or it cleared
    // before_ because its run writes inside the source folder.
    if (!before_.empty()) {
      EXPECT_EQ(test::TakeSnapshot(src_), before_) << "a source changed";
    }
  }
  void Sources(const Tree& files) {
    test::WriteTree(src_, files);
    before_ = test::TakeSnapshot(src_);
  }
  // The target is stored as given, so a relative one is read from the folder that holds the link.
  // That folder must exist already, so Sources() comes first. The snapshot is taken again because
  // the new link is itself a change to the tree. A failed ASSERT leaves only this helper, and the
  // test goes on.
  void Link(const std::string& target, const std::string& at) {
    ASSERT_EQ(::symlink(target.c_str(), (src_ + "/" + at).c_str()), 0) << at;
    before_ = test::TakeSnapshot(src_);
  }
  // Takes the options by value to append the two operands, SOURCE then DEST. A test that needs
  // another destination calls RunConvert itself.
  Finished Convert(std::vector<std::string> options) {
    options.push_back(src_);
    options.push_back(out_);
    return RunConvert(options);
  }

  // Must stay the first member: src_ and out_ are built from it, and members are initialised in
  // the order of their declaration.
  test::TempDir dir_;
  std::string src_ = dir_ / "src";
  std::string out_ = dir_ / "out/new";  // made with its parent, as mkdir -p makes it
  test::Snapshot before_;
};

// The names differ in case (.LRC, .Ini) to show that the default patterns ignore it. Five files
// count: the four plain ones that match and link.txt.
TEST_F(FolderRun, EveryListedFileAsIconvConvertsIt) {
  const std::string long_text = test::GbkText(3 << 20, 1);  // more than one block
  Sources({{"a.txt", test::GbkText(2048, 2)},
           {"B.LRC", test::GbkText(1, 3)},
           {"c.Ini", long_text},
           {"empty.txt", ""},
           {"d.doc", "not listed"},
           {".hidden.txt", "not listed"},
           {"folder.txt/inner.txt", "a folder is not a file"}});
  Link("a.txt", "link.txt");
  // A link that leads nowhere is neither converted nor counted as a failure: the status stays 0
  // and the summary has no failed file.
  Link("missing", "dangling.txt");
  const Finished run = Convert({});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, test::SummaryLines(5, 0));
  EXPECT_EQ(run.out, "");
  const std::string a = Converted(test::GbkText(2048, 2));
  EXPECT_EQ(test::TreeContents(out_), (Tree{{"a.txt", a},
                                            {"B.LRC", Converted(test::GbkText(1, 3))},
                                            {"c.Ini", Converted(long_text)},
                                            {"empty.txt", "\xFF\xFE"},
                                            {"link.txt", a}}));
}

// One file of each outcome: a refused source, a good one, and a destination that can't be
// replaced. A failure doesn't stop the run, as b.txt is still written after a.txt fails.
TEST_F(FolderRun, FailuresAreNamedAndCounted) {
  Sources({{"a.txt", "\xFF\xFE"}, {"b.txt", "b"}, {"c.txt", "c"}});
  // mkdir makes one level at a time, so the parent of out_ comes first.
  ASSERT_EQ(::mkdir((dir_ / "out").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(out_.c_str(), 0755), 0);
  test::WriteFile(out_ + "/c.txt", "kept");
  ASSERT_EQ(::chmod((out_ + "/c.txt").c_str(), 0444), 0);  // read-only: refused, even for root
  // The expected text fixes the order of two messages; a single job leaves no race between them.
  const Finished run = Convert({"-j", "1"});
  EXPECT_EQ(run.status, 1);
  // A refused source is named by its own path, a destination that can't be written by the
  // destination's path.
  EXPECT_EQ(run.err, "quillmere-convert: " + src_ + "/a.txt: 是unicode文件\n" +
                         "quillmere-convert: " + out_ + "/c.txt: 新建文件失败: 只读文件\n" +
                         test::SummaryLines(1, 2));
  EXPECT_EQ(test::TreeContents(out_), (Tree{{"b.txt", Converted("b")}, {"c.txt", "kept"}}));
}

TEST_F(FolderRun, NothingWrittenCreatesNoFolder) {
  Sources({{"a.txt", "\xFF\xFE"}});
  EXPECT_EQ(Convert({}).status, 1);
  // Looking for the parent is enough: if "out" is missing, "out/new" is too.
  EXPECT_FALSE(test::Exists(dir_ / "out")) << "the destination and its parent are not left";
}

// The hidden .e.md appears in no expected list, not even under -a. The lists have capitals first,
// hence D.Md before a.txt.
TEST_F(FolderRun, MasksAndAllFiles) {
  Sources({{"a.txt", "a"}, {"b.md", "b"}, {"c", "c"}, {"D.Md", "d"}, {".e.md", "e"}});
  const struct {
    std::vector<std::string> options;
    std::string listed;
    int status;  // 1: a.txt matches two patterns, and a run writes a file once
  } cases[] = {
      {{}, "a.txt", 0},
      {{"--mask", "*.md"}, "D.Md b.md", 0},
      {{"--mask", "*.txt;?.*"}, "D.Md a.txt b.md c", 1},  // "?.*" matches "c" too
      {{"-a"}, "D.Md a.txt b.md c", 0},
      {{"--all"}, "D.Md a.txt b.md c", 0},
  };
  for (const auto& c : cases) {
    // Without this, files written for an earlier case would still be there and show up in the next
    // listing.
    std::filesystem::remove_all(dir_ / "out");
    EXPECT_EQ(Convert(c.options).status, c.status);
    EXPECT_EQ(test::ListDirectory(out_), c.listed);
  }
}

// A file listed once per matching pattern is written by the first of its jobs;
// the others find a file the run has written already and are refused.
TEST_F(FolderRun, FileListedTwiceIsWrittenOnceWhole) {
  // Long enough that, with eight jobs, the first is likely still writing when the others reach the
  // same destination.
  const std::string text = test::GbkText(4 << 20, 4);
  Sources({{"a.txt", text}, {"b.txt", "b"}});
  for (const char* jobs : {"1", "8"}) {
    // a.txt matches all three patterns and b.txt only the first, which makes four jobs: two files
    // written and two refusals for a.txt. The second round runs over the output of the first and
    // still writes it, so "already written" means by the same run.
    const Finished run = Convert({"-j", jobs, "--mask", "*.txt;a*;*a*"});
    const std::string refused =
        "quillmere-convert: " + out_ + "/a.txt: 新建文件失败: 是本次转换的源文件或已写入的文件\n";
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, refused + refused + test::SummaryLines(2, 2)) << "-j " << jobs;
    EXPECT_EQ(test::ReadFile(out_ + "/a.txt"), Converted(text)) << "-j " << jobs;
  }
}

TEST_F(FolderRun, RecursiveMirrorsTheTree) {
  Sources({{"a.txt", "a"},
           {"one/b.txt", "b"},
           {"one/two/c.txt", "c"},
           {"one/no-text/d.doc", "d"},
           {".hidden/e.txt", "e"},
           {"other/f.txt", "f"}});
  Link("../src", "one/loop");  // back to the top: walked once
  Link("other", "zz-again");   // a folder reached twice, listed after it
  // The folder is made only on the next line; a link may be created before its target exists.
  Link(dir_ / "elsewhere", "linked");
  test::WriteTree(dir_ / "elsewhere", {{"g.txt", "g"}});
  const Finished run = Convert({"-r"});
  EXPECT_EQ(run.status, 0) << run.err;
  // The five are a, b, c, f and g: d.doc matches no pattern, e.txt lies in a hidden folder, and
  // f.txt counts once though two names lead to its folder.
  EXPECT_EQ(run.err, test::SummaryLines(5, 0));
  EXPECT_EQ(test::TreeContents(out_), (Tree{{"a.txt", Converted("a")},
                                            {"linked/", ""},
                                            {"linked/g.txt", Converted("g")},
                                            {"one/", ""},
                                            {"one/b.txt", Converted("b")},
                                            {"one/two/", ""},
                                            {"one/two/c.txt", Converted("c")},
                                            {"other/", ""},
                                            {"other/f.txt", Converted("f")}}))
      << "only folders that receive a file are made; the link zz-again reached other a "
         "second time";
}

TEST_F(FolderRun, RecursiveOrderIsFilesThenSubfoldersInTheListedOrder) {
  // The names tell the possible orders apart: z.txt before a/x.txt shows files before subfolders,
  // a before B shows that case is ignored, and a/A/y.txt before B/b.txt shows that a folder is
  // finished, subfolders included, before the next one starts.
  Sources({{"z.txt", "z"}, {"B/b.txt", "b"}, {"a/x.txt", "x"}, {"a/A/y.txt", "y"}, {"m.txt", "m"}});
  const Finished run = Convert({"-r", "-n"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  const std::vector<std::string> names = {"m.txt", "z.txt", "a/x.txt", "a/A/y.txt", "B/b.txt"};
  std::string expected;
  for (const auto& name : names) expected += src_ + "/" + name + " -> " + out_ + "/" + name + "\n";
  EXPECT_EQ(run.out, expected);
  EXPECT_FALSE(test::Exists(dir_ / "out")) << "a dry run creates nothing";
}

TEST_F(FolderRun, DestinationInsideSourceIsNeverWalked) {
  Sources({{"a.txt", "a"}, {"sub/b.txt", "b"}});
  const std::string inside = src_ + "/sub/out";
  // The second run is the real test: by then the source tree holds the first run's .txt output,
  // and walking it would change the count of two.
  for (int run_number = 0; run_number < 2; ++run_number) {
    const Finished run = RunConvert({"-r", src_, inside});
    EXPECT_EQ(run.err, test::SummaryLines(2, 0)) << "run " << run_number;
  }
  EXPECT_EQ(test::TreeContents(inside),
            (Tree{{"a.txt", Converted("a")}, {"sub/", ""}, {"sub/b.txt", Converted("b")}}));
  // Reached through a link too.
  Link(inside, "to-out");
  EXPECT_EQ(RunConvert({"-r", "-n", src_, inside}).out, src_ + "/a.txt -> " + inside + "/a.txt\n" +
                                                            src_ + "/sub/b.txt -> " + inside +
                                                            "/sub/b.txt\n");
  before_.clear();  // the destination is inside
}

TEST_F(FolderRun, ManyJobsWriteWhatOneJobWrites) {
  Tree files;
  for (int i = 0; i < 300; ++i) {
    // Sizes run from 100 to 29103 (100 + 97 * 299), so that jobs finish at different times and in
    // another order than they started.
    files["d" + std::to_string(i % 7) + "/f" + std::to_string(i) + ".txt"] =
        test::GbkText(100 + 97 * i, i);
  }
  files["d1/u.txt"] = "\xFF\xFE";
  Sources(files);
  const std::string one = dir_ / "one";
  const std::string eight = dir_ / "eight";
  const Finished first = RunConvert({"-r", "-j", "1", src_, one});
  const Finished second = RunConvert({"-r", "-j", "8", src_, eight});
  EXPECT_EQ(first.status, 1);
  EXPECT_EQ(second.status, 1);
  // There is just one failing file, so the message text can't depend on which job ends first.
  EXPECT_EQ(first.err, second.err);
  EXPECT_EQ(test::TreeContents(one), test::TreeContents(eight));
  // 300 converted files plus the seven folders d0 to d6, which count as entries; d1/u.txt is
  // refused and leaves none.
  EXPECT_EQ(test::TreeContents(one).size(), 307u);
}

// UTF-8 without a mark is recognised only if it is whole and holds more than ASCII: utf8.txt is
// skipped, while ascii.txt and cut.txt are converted. A skipped file is no failure, so the status
// is 0.
TEST_F(FolderRun, SkipUnicode) {
  Sources({{"le.txt",
            "\xFF\xFE"
            "a\0"},
           {"be.txt", "\xFE\xFF\0a"},
           {"bom8.txt",
            "\xEF\xBB\xBF"
            "abc"},
           {"utf8.txt", "\xE4\xBD\xA0\xE5\xA5\xBD"},  // 你好
           {"ascii.txt", "abc"},
           {"gbk.txt", "\xC4\xE3\xBA\xC3\xCA\xC0\xBD\xE7"},  // 你好世界
           {"cut.txt", "a\xE4\xBD"},                         // UTF-8 cut short
           {"empty.txt", ""}});
  const Finished run = Convert({"--skip-unicode", "-j", "1"});
  EXPECT_EQ(run.status, 0);
  std::string expected;
  for (const char* name : {"be.txt", "bom8.txt", "le.txt", "utf8.txt"}) {
    expected += "quillmere-convert: " + src_ + "/" + name + ": 已是Unicode文件，跳过\n";
  }
  EXPECT_EQ(run.err, expected + test::SummaryLines(4, 0) + "跳过 4 个\n");
  EXPECT_EQ(test::ListDirectory(out_), "ascii.txt cut.txt empty.txt gbk.txt");
}

// As cp takes them: --no-clobber never replaces a destination that is there,
// --update only one older than its source; what they leave is counted.
TEST_F(FolderRun, NoClobberAndUpdate) {
  Sources({{"old.txt", "a"}, {"new.txt", "b"}, {"missing.txt", "c"}});
  const auto at = [](const std::string& path, std::time_t seconds) {
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
  };
  for (const char* option : {"--no-clobber", "--update"}) {
    std::filesystem::remove_all(dir_ / "out");
    test::WriteTree(out_, {{"old.txt", "there"}, {"new.txt", "there"}});
    at(src_ + "/old.txt", 1000);
    at(out_ + "/old.txt", 2000);  // newer than its source
    at(src_ + "/new.txt", 3000);
    at(out_ + "/new.txt", 2000);  // older than its source
    // The times set above are the test's own change to the sources.
    before_ = test::TakeSnapshot(src_);
    const Finished run = Convert({option, "-j", "1"});
    EXPECT_EQ(run.status, 0) << run.err;
    const bool update = std::string_view(option) == "--update";
    // With --update, new.txt and missing.txt are written and old.txt is left: 2 and 1. With
    // --no-clobber only missing.txt is written: 1 and 2.
    EXPECT_EQ(run.err,
              test::SummaryLines(update ? 2 : 1, 0) + (update ? "跳过 1 个\n" : "跳过 2 个\n"));
    EXPECT_EQ(test::ReadFile(out_ + "/old.txt"), "there") << option;
    EXPECT_EQ(test::ReadFile(out_ + "/new.txt"), update ? Converted("b") : "there") << option;
    EXPECT_EQ(test::ReadFile(out_ + "/missing.txt"), Converted("c")) << option;
  }
}

TEST_F(FolderRun, KeepTime) {
  Sources({{"a.txt", "a"}});
  // The 500 nanoseconds show that the time is kept in full, not cut to whole seconds.
  const struct timespec times[2] = {{1000000000, 0}, {1000000000, 500}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (src_ + "/a.txt").c_str(), times, 0), 0);
  before_ = test::TakeSnapshot(src_);
  for (const char* option : {"-k", "--keep-time"}) {
    ASSERT_EQ(Convert({option}).status, 0);
    struct stat out;
    ASSERT_EQ(::stat((out_ + "/a.txt").c_str(), &out), 0);
    EXPECT_EQ(out.st_mtim.tv_sec, 1000000000);
    EXPECT_EQ(out.st_mtim.tv_nsec, 500);
  }
  // This run replaces an output that still carries the old time from the loop, so a later time can
  // only come from this run.
  ASSERT_EQ(Convert({}).status, 0);
  struct stat out;
  ASSERT_EQ(::stat((out_ + "/a.txt").c_str(), &out), 0);
  EXPECT_GT(out.st_mtim.tv_sec, 1000000000) << "without -k the output is new";
}

TEST_F(FolderRun, QuietAndSync) {
  Sources({{"a.txt", "a"}, {"b.txt", "\xFF\xFE"}});
  const Finished quiet = Convert({"-q"});
  EXPECT_EQ(quiet.status, 1);
  EXPECT_EQ(quiet.err, "");
  EXPECT_EQ(quiet.out, "");
  // The mask leaves out the file that failed above, so the status falls back to 0.
  const Finished synced = Convert({"--sync", "--mask", "a*"});
  EXPECT_EQ(synced.status, 0);
  EXPECT_EQ(synced.err, test::SummaryLines(1, 0));
}

// SOURCE a file: into DEST, DEST/NAME, or standard output; no summary.
TEST_F(FolderRun, SingleFile) {
  // a.dat matches no default pattern; a file named as SOURCE is converted all the same.
  const std::string text = test::GbkText(5000, 5);
  Sources({{"a.dat", text}, {"u.txt", "\xFF\xFE"}});
  ASSERT_EQ(::mkdir((dir_ / "folder").c_str(), 0755), 0);
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;
    std::string written;  // the file that holds the conversion, if any
  } cases[] = {
      {{src_ + "/a.dat", dir_ / "x.txt"}, 0, "", dir_ / "x.txt"},
      {{src_ + "/a.dat", dir_ / "folder"}, 0, "", dir_ / "folder/a.dat"},
      {{src_ + "/u.txt", dir_ / "y.txt"}, 1, src_ + "/u.txt: 是unicode文件", ""},
      {{"--skip-unicode", src_ + "/u.txt", dir_ / "y.txt"},
       0,
       src_ + "/u.txt: 已是Unicode文件，跳过",
       ""},
      {{src_ + "/a.dat", src_ + "/a.dat"},
       1,
       src_ + "/a.dat: 新建文件失败: 是本次转换的源文件或已写入的文件",
       ""},
      {{src_ + "/a.dat", dir_ / "no/such/folder/x.txt"},
       1,
       dir_ / "no/such/folder/x.txt" + ": 新建文件失败: " + std::string(std::strerror(ENOENT)),
       ""},
  };
  // Each err is kept without the program's prefix and line end, which are added here. An empty one
  // demands that standard error be wholly empty, which also proves that no summary is printed.
  for (const auto& c : cases) {
    const Finished run = RunConvert(c.args);
    EXPECT_EQ(run.status, c.status) << c.args[0];
    EXPECT_EQ(run.err, c.err.empty() ? "" : "quillmere-convert: " + c.err + "\n");
    if (!c.written.empty()) {
      EXPECT_EQ(test::ReadFile(c.written), Converted(text));
    }
  }
  EXPECT_FALSE(test::Exists(dir_ / "y.txt"));
  // Unlike a folder run, a single file doesn't get missing parent folders made for it.
  EXPECT_FALSE(test::Exists(dir_ / "no"));
  EXPECT_FALSE(test::Exists(dir_ / "not-there"));

  const Finished to_output = RunConvert({src_ + "/a.dat", "-"});
  EXPECT_EQ(to_output.status, 0);
  EXPECT_EQ(to_output.out, Converted(text));
  // The plan names the file inside the folder, not the folder given as DEST.
  const Finished plan = RunConvert({"-n", src_ + "/a.dat", dir_ / "folder"});
  EXPECT_EQ(plan.out, src_ + "/a.dat -> " + dir_ / "folder/a.dat" + "\n");
}

}  // namespace
