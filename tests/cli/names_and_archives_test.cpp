// Names from Chinese Windows written in UTF-8 (--convert-names), in a
// destination and in place; archives read as folder trees: zips with raw GBK
// names and with the UTF-8 flag, tar.gz, 7z, entries that would leave DEST,
// links, encrypted and damaged entries.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cli_support.h"
#include "support/temp_dir.h"
#include "zip_file.h"

namespace {

using test::Finished;
using test::RunConvert;

// Names in code page 936: 歌词, 新, 歌曲; 小说 (D0 A1 CB B5) is valid UTF-8 too.
const std::string kLyricsGbk = "\xB8\xE8\xB4\xCA";
// D0 opens a two-byte sequence in UTF-8, but C2 is not a continuation byte (80 to BF), so this
// name cannot be taken for UTF-8.
const std::string kNewGbk = "\xD0\xC2";
// B8 is a continuation byte and cannot begin a UTF-8 character, so this name and the lyrics one
// are recognised from their first byte.
const std::string kSongGbk = "\xB8\xE8\xC7\xFA";
// D0 A1 and CB B5 are both well-formed two-byte UTF-8 sequences. Nothing in the bytes tells that
// GBK was meant, so the tests expect this name to stay as it is.
const std::string kNovelGbk = "\xD0\xA1\xCB\xB5";

// Gives the expected text of the files. The expected names are written out in the tests instead,
// so a wrong name cannot hide behind the same conversion.
std::string Utf8(std::string_view gbk) { return test::Iconv("CP936", "UTF-8", gbk); }

TEST(ConvertNames, GbkNamesOfATreeWrittenInUtf8) {
  test::TempDir dir;
  const std::string text = test::GbkText(200, 1);
  test::WriteTree(dir / "src", {{kLyricsGbk + ".txt", text},
                                {kNewGbk + "/" + kSongGbk + ".lrc", text},
                                {"已是UTF-8/b.txt", text},
                                {kNovelGbk + ".txt", text}});
  // The control run: without --convert-names the text is converted and the names keep their bytes,
  // folder names included.
  const Finished kept = RunConvert({"-r", "-t", "utf-8", dir / "src", dir / "bytes"});
  EXPECT_EQ(kept.status, 0) << kept.err;
  EXPECT_EQ(test::TreeContents(dir / "bytes"),
            (std::map<std::string, std::string>{{kLyricsGbk + ".txt", Utf8(text)},
                                                {kNewGbk + "/", ""},
                                                {kNewGbk + "/" + kSongGbk + ".lrc", Utf8(text)},
                                                {"已是UTF-8/", ""},
                                                {"已是UTF-8/b.txt", Utf8(text)},
                                                {kNovelGbk + ".txt", Utf8(text)}}));

  // Goes to a destination of its own, so nothing from the first run can fill in for a missing
  // file. Each part of a path is converted, the folder as well as the file in it.
  const Finished run =
      RunConvert({"-r", "-t", "utf-8", "--convert-names", dir / "src", dir / "names"});
  EXPECT_EQ(run.status, 0) << run.err;
  // 小说's bytes are valid UTF-8, and stay as they are.
  EXPECT_EQ(test::TreeContents(dir / "names"),
            (std::map<std::string, std::string>{{"歌词.txt", Utf8(text)},
                                                {"新/", ""},
                                                {"新/歌曲.lrc", Utf8(text)},
                                                {"已是UTF-8/", ""},
                                                {"已是UTF-8/b.txt", Utf8(text)},
                                                {kNovelGbk + ".txt", Utf8(text)}}));
}

TEST(ConvertNames, TheEncodingOfTheNames) {
  test::TempDir dir;
  // C2 is not a continuation byte, so the name is not valid UTF-8 and has to be converted. Both
  // encodings have a character for these bytes, so only the options decide which one comes out.
  const std::string old_big5 = "\xC2\xC2";  // 舊 in Big5; in GBK, 侣
  test::WriteTree(dir / "src", {{old_big5 + ".txt", "abc"}});
  for (const auto& [args, name] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"-f", "big5"}, "舊.txt"},                         // the source's encoding
           {{"-f", "big5", "--names-from", "gbk"}, "侣.txt"},  // said otherwise
           {{"-f", "utf-8"}, "侣.txt"},                        // a Unicode source: cp936
       }) {
    std::vector<std::string> all = args;
    all.insert(all.end(), {"--convert-names", dir / "src", dir / "out"});
    const Finished run = RunConvert(all);
    EXPECT_EQ(run.status, 0) << run.err;
    // The listing is the whole folder, so the file must be there under this name and no other. The
    // folder is removed after each case because all of them write to the same one.
    EXPECT_EQ(test::ListDirectory(dir / "out"), name) << testing::PrintToString(args);
    std::filesystem::remove_all(dir / "out");
  }
  for (const std::vector<std::string>& wrong : std::vector<std::vector<std::string>>{
           {"--names-from", "gbk", dir / "src", dir / "out"},  // without --convert-names
           {"--convert-names", "--names-from", "utf-8", dir / "src", dir / "out"},
           {"--convert-names", "--names-from", "klingon", dir / "src", dir / "out"}}) {
    // UTF-8 is refused as the encoding of the names just as an unknown encoding is, and both count
    // as usage errors, not as failed files.
    EXPECT_EQ(RunConvert(wrong).status, 2) << testing::PrintToString(wrong);
  }
}

// 歌词 in GBK and 歌词 in UTF-8 are one name once converted: the second fails,
// never written over the first.
TEST(ConvertNames, TwoNamesThatBecomeOne) {
  test::TempDir dir;
  test::WriteTree(dir / "src", {{kLyricsGbk + ".txt", "gbk"}, {"歌词.txt", "utf-8"}});
  const Finished run = RunConvert({"-j", "1", "--convert-names", dir / "src", dir / "out"});
  EXPECT_EQ(run.status, 1);
  // The message gives the name in the destination, which is where the two sources collide, and not
  // the source that lost.
  EXPECT_NE(run.err.find(dir / "out/歌词.txt: 新建文件失败: 是本次转换的源文件或已写入的文件"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(test::ListDirectory(dir / "out"), "歌词.txt");
  const std::string written = test::ReadFile(dir / "out/歌词.txt");
  // Which of the two comes first is left open. The file must be the whole conversion of one of
  // them, so a mixture or an overwritten half fails.
  EXPECT_TRUE(written == test::IconvConverted("gbk") || written == test::IconvConverted("utf-8"));

  // In place: the rename that would take a name there fails, and both stay.
  test::WriteTree(dir / "d", {{kLyricsGbk + ".txt", "gbk"}, {"歌词.txt", "utf-8"}});
  const Finished in_place = RunConvert({"--in-place", "-t", "utf-8", "--convert-names", dir / "d"});
  EXPECT_EQ(in_place.status, 1);
  // Only the start of the message is checked; the reason after the colon is left open.
  EXPECT_NE(in_place.err.find(": 重命名文件失败: "), std::string::npos) << in_place.err;
  // In byte order B8 comes before E6, the first byte of 歌 in UTF-8, so the GBK name is listed
  // first.
  EXPECT_EQ(test::ListDirectory(dir / "d"), kLyricsGbk + ".txt 歌词.txt");
}

TEST(ConvertNames, InPlaceFilesAndFoldersRenamedListedFirstInTheDryRun) {
  test::TempDir dir;
  const std::string d = dir / "d";
  const std::string text = test::GbkText(100, 2);
  test::WriteTree(d, {{kLyricsGbk + ".txt", text}, {kNewGbk + "/" + kSongGbk + ".lrc", text}});
  // The path stands last, so the tests below put -n, --backup or --undo in front and otherwise run
  // the same command.
  const std::vector<std::string> args{"--in-place",      "-r", "-j", "1", "-t", "utf-8",
                                      "--convert-names", d};
  std::vector<std::string> dry = args;
  dry.insert(dry.begin(), "-n");
  const Finished plan = RunConvert(dry);
  EXPECT_EQ(plan.status, 0) << plan.err;
  const std::string lyrics = d + "/" + kLyricsGbk + ".txt",
                    song = d + "/" + kNewGbk + "/" + kSongGbk + ".lrc";
  // Three renames, then two conversions. The song is renamed before its folder: the other way
  // round, the path listed for it would no longer exist. The conversions still show the old names,
  // since a dry run has renamed nothing.
  EXPECT_EQ(plan.out, lyrics + " -> " + d + "/歌词.txt\n" + song + " -> " + d + "/" + kNewGbk +
                          "/歌曲.lrc\n" + d + "/" + kNewGbk + " -> " + d + "/新\n" + lyrics +
                          " -> " + lyrics + "\n" + song + " -> " + song + "\n");
  std::vector<std::string> with_backups = args;
  with_backups.insert(with_backups.begin(), "--backup");
  const Finished run = RunConvert(with_backups);
  EXPECT_EQ(run.status, 0) << run.err;
  // Two files and one folder. The backups take new names too but are not counted.
  EXPECT_NE(run.err.find("改名 3 个"), std::string::npos) << run.err;
  // The backups went with their files, under the new names.
  EXPECT_EQ(test::TreeContents(d), (std::map<std::string, std::string>{{"歌词.txt", Utf8(text)},
                                                                       {"歌词.txt~", text},
                                                                       {"新/", ""},
                                                                       {"新/歌曲.lrc", Utf8(text)},
                                                                       {"新/歌曲.lrc~", text}}));
  std::vector<std::string> undo = args;
  undo.insert(undo.begin(), "--undo");
  const Finished undone = RunConvert(undo);
  EXPECT_EQ(undone.status, 0) << undone.err;
  // The undo brings back the text and removes the backups, but the names stay in UTF-8: a rename
  // is not undone.
  EXPECT_EQ(test::TreeContents(d), (std::map<std::string, std::string>{
                                       {"歌词.txt", text}, {"新/", ""}, {"新/歌曲.lrc", text}}));
}

// Each test gets a fresh folder that holds its archives, the trees they are packed from and the
// destination "out". Convert writes to that one destination every time, so a test that compares
// the whole tree after a second run must remove "out" first.
class Archives : public testing::Test {
 protected:
  // The archive at dir_/name converted with args into dir_/out.
  Finished Convert(const std::string& name, std::vector<std::string> args = {}) {
    // args is a copy, so adding to it leaves the caller's list alone. The archive and the
    // destination come after the options, as on a command line.
    args.push_back(dir_ / name);
    args.push_back(dir_ / "out");
    return RunConvert(args);
  }

  test::TempDir dir_;
  // The entries that should convert share one text, so what tells them apart in the results is
  // their names.
  const std::string text_ = test::GbkText(300, 3);
};

TEST_F(Archives, ZipNamesRawAndFlaggedUtf8) {
  // Six entries, of which three are converted: the two with a hidden file or folder in their path
  // and the .doc are passed over. The third field sets the UTF-8 flag of an entry; the others keep
  // raw bytes.
  test::WriteFile(dir_ / "歌词.zip", test::ZipFile({
                                         {kLyricsGbk + "/" + kSongGbk + ".txt", text_},
                                         {"名字.lrc", text_, true},
                                         {"a.txt", text_},
                                         {"sub/.hidden.txt", text_},
                                         {".hidden/b.txt", text_},
                                         {"skip.doc", text_},
                                     }));
  Finished run = Convert("歌词.zip", {"-t", "utf-8"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, test::SummaryLines(3, 0));
  // There is no "sub/" here, as its only file was passed over: a folder is made only for a file
  // that goes into it. The entry inside a folder is converted although -r was not given.
  EXPECT_EQ(test::TreeContents(dir_ / "out"),
            (std::map<std::string, std::string>{{kLyricsGbk + "/", ""},
                                                {kLyricsGbk + "/" + kSongGbk + ".txt", Utf8(text_)},
                                                {"名字.lrc", Utf8(text_)},
                                                {"a.txt", Utf8(text_)}}));
  std::filesystem::remove_all(dir_ / "out");
  // The flagged name comes out the same in both runs; only the raw GBK ones change.
  run = Convert("歌词.zip", {"-t", "utf-8", "--convert-names"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(test::TreeContents(dir_ / "out"),
            (std::map<std::string, std::string>{{"歌词/", ""},
                                                {"歌词/歌曲.txt", Utf8(text_)},
                                                {"名字.lrc", Utf8(text_)},
                                                {"a.txt", Utf8(text_)}}));
  // The dry run names each entry inside the archive.
  const Finished plan = Convert("歌词.zip", {"-n", "--convert-names"});
  // The first line is the first entry of the archive. Its source side keeps the raw bytes as
  // stored, and only the destination side is in UTF-8.
  EXPECT_EQ(test::Lines(plan.out).front(),
            dir_ / ("歌词.zip/" + kLyricsGbk + "/" + kSongGbk + ".txt") + " -> " +
                (dir_ / "out/歌词/歌曲.txt"));
}

TEST_F(Archives, TarGzAnd7z) {
  test::WriteTree(dir_ / "tree", {{kNewGbk + "/" + kSongGbk + ".lrc", text_}, {"名/b.txt", text_}});
  // Packing "." stores the names with "./" in front, which must leave no trace in the destination.
  ASSERT_EQ(
      test::RunProgram("/bin/tar", {"-C", dir_ / "tree", "-czf", dir_ / "t.tar.gz", "."}).status,
      0);
  Finished run = Convert("t.tar.gz", {"--convert-names"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(test::TreeContents(dir_ / "out"),
            (std::map<std::string, std::string>{{"新/", ""},
                                                {"新/歌曲.lrc", test::IconvConverted(text_)},
                                                {"名/", ""},
                                                {"名/b.txt", test::IconvConverted(text_)}}));
  std::filesystem::remove_all(dir_ / "out");
  // The skip comes after the tar.gz half, whose checks have run by then.
  if (::access("/usr/bin/bsdtar", X_OK) != 0) GTEST_SKIP() << "no bsdtar (libarchive-tools) for 7z";
  // Only the folder with a UTF-8 name is packed. The 7z format stores names as Unicode, so a raw
  // GBK name has no place in it.
  ASSERT_EQ(test::RunProgram("/usr/bin/bsdtar",
                             {"--format", "7zip", "-C", dir_ / "tree", "-cf", dir_ / "t.7z", "名"})
                .status,
            0);
  run = Convert("t.7z", {"-t", "utf-8"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(test::TreeContents(dir_ / "out"),
            (std::map<std::string, std::string>{{"名/", ""}, {"名/b.txt", Utf8(text_)}}));
}

TEST_F(Archives, EntriesThatWouldLeaveTheDestination) {
  // Three ways out: climbing at once, an absolute path, and climbing after going down. In
  // a/../../up.txt the first ".." only undoes "a", and the second goes above DEST. The last entry
  // shows that the run goes on after refusing the others.
  test::WriteFile(dir_ / "evil.zip", test::ZipFile({{"../evil.txt", "x"},
                                                    {"/tmp/quillmere-absolute.txt", "x"},
                                                    {"a/../../up.txt", "x"},
                                                    {"ok.txt", "ok"}}));
  Finished run = Convert("evil.zip");
  EXPECT_EQ(run.status, 1);
  // The entries are named exactly as stored, without tidying the path, so the absolute one shows
  // two slashes after the archive's name.
  EXPECT_EQ(run.err,
            "quillmere-convert: " + (dir_ / "evil.zip/../evil.txt") +
                ": 路径会离开 DEST，未写入\nquillmere-convert: " + (dir_ / "evil.zip/") +
                "/tmp/quillmere-absolute.txt: 路径会离开 DEST，未写入\nquillmere-convert: " +
                (dir_ / "evil.zip/a/../../up.txt") + ": 路径会离开 DEST，未写入\n" +
                test::SummaryLines(1, 3));
  // The two relative paths would have landed in this folder, next to the archive. The absolute one
  // lies elsewhere and is looked for by itself.
  EXPECT_EQ(test::ListDirectory(dir_.path()), "evil.zip out");
  EXPECT_FALSE(test::Exists("/tmp/quillmere-absolute.txt"));
  EXPECT_EQ(test::ListDirectory(dir_ / "out"), "ok.txt");

  // A link in a tar is not followed, nor made.
  test::WriteTree(dir_ / "tree", {{"real.txt", "real"}});
  // tar stores the link itself and not what it points to, so it does not matter whether the target
  // exists on this machine.
  ASSERT_EQ(::symlink("/etc/hostname", (dir_ / "tree/link.txt").c_str()), 0);
  ASSERT_EQ(
      test::RunProgram("/bin/tar", {"-C", dir_ / "tree", "-cf", dir_ / "links.tar", "."}).status,
      0);
  std::filesystem::remove_all(dir_ / "out");
  run = Convert("links.tar");
  EXPECT_EQ(run.status, 1);
  // A link counts as a failed entry, so the status is 1 although the ordinary file beside it is
  // converted.
  EXPECT_NE(run.err.find("links.tar/link.txt: 是链接，未写入"), std::string::npos) << run.err;
  EXPECT_EQ(test::ListDirectory(dir_ / "out"), "real.txt");
}

TEST_F(Archives, EncryptedAndDamagedEntriesFailTheOthersGoOn) {
  std::string zip = test::ZipFile(
      {{"a.txt", "first entry, damaged"}, {"b.txt", "locked", false, true}, {"c.txt", "third"}});
  // Finding the text in the archive's bytes works because the entry is stored uncompressed. One
  // byte is replaced by another, so the sizes and offsets still hold and only the checksum is
  // wrong.
  zip[zip.find("first entry")] = 'F';  // no longer what its CRC says
  test::WriteFile(dir_ / "bad.zip", zip);
  Finished run = Convert("bad.zip");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(dir_ / "bad.zip/a.txt: 读取文件失败: "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(dir_ / "bad.zip/b.txt: 已加密，无法读取"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(test::SummaryLines(1, 2)), std::string::npos) << run.err;
  // A wrong checksum shows only once the whole entry has been read. The damaged a.txt must still
  // leave no file, so its text may not get its name before that check.
  EXPECT_EQ(test::ListDirectory(dir_ / "out"), "c.txt");
  EXPECT_EQ(test::ReadFile(dir_ / "out/c.txt"), test::IconvConverted("third"));

  // A tar.gz cut short: the archive cannot be read on; what came before stays.
  test::WriteTree(dir_ / "tree", {{"a.txt", test::GbkText(200000, 4)}});
  ASSERT_EQ(test::RunProgram("/bin/tar", {"-C", dir_ / "tree", "-czf", dir_ / "whole.tar.gz", "."})
                .status,
            0);
  const std::string whole = test::ReadFile(dir_ / "whole.tar.gz");
  // The first cut falls near the start of the compressed data. The second falls within the text of
  // a.txt, which makes up nearly all of the archive, so part of the file can be read before the
  // data ends.
  for (const std::size_t length : {std::size_t{60}, whole.size() / 2}) {
    test::WriteFile(dir_ / "cut.tar.gz", whole.substr(0, length));
    std::filesystem::remove_all(dir_ / "out");
    run = Convert("cut.tar.gz");
    EXPECT_EQ(run.status, 1) << length;
    EXPECT_NE(run.err.find("读取文件失败: "), std::string::npos) << run.err;
    // What could be read of a.txt before the cut must not be left behind as if it were the whole
    // file.
    EXPECT_FALSE(test::Exists(dir_ / "out/a.txt")) << length;
  }
}

}  // namespace
