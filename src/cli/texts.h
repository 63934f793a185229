// The command's own texts: its name, usage, help and version, and the words of
// its messages, written in English and shown in the user's language
// (translation.h; the catalog's source is po/zh_CN.po).
#pragma once

#include "cli/translation.h"

namespace cli::text {

inline constexpr const char* kProgram = "quillmere-convert";
inline constexpr const char* kVersion = "quillmere-convert " QUILLMERE_VERSION "\n";
// --list: before the forms of -t, on their line.
inline constexpr const char* kOutputForms = "-t:";

// Printed after a usage error, on a line of its own.
inline constexpr Text kUsageHint{
    N_("Usage: quillmere-convert [OPTION]... SOURCE DEST (see --help)")};
// --help: "{mask}" stands for the source panel's text mask (listing/masks.h).
inline constexpr Text kHelp{
    N_("Usage: quillmere-convert [OPTION]... SOURCE DEST\n"
       "  or:  quillmere-convert --in-place [--backup[=CONTROL]] [--undo] [OPTION]... SOURCE...\n"
       "  or:  quillmere-convert --list-folders SOURCE\n"
       "Convert text files from legacy code pages to Unicode: by default code page 936\n"
       "(GBK) into UTF-16LE with a byte-order mark (FF FE), as the window does; -f and\n"
       "-t choose other encodings and forms.\n"
       "\n"
       "  SOURCE a folder: every file the source panel lists with \"text files only\"\n"
       "      ({mask}, letter case ignored, no hidden files), written under the same\n"
       "      name into the folder DEST, which is made when the first file is written.\n"
       "  SOURCE a file: into DEST/NAME when DEST is a folder, otherwise into DEST.\n"
       "  SOURCE an archive (zip, 7z, tar and its compressed forms, known by content):\n"
       "      its files converted into the folder DEST by the mask, as with -r; paths\n"
       "      that would leave DEST and links are not written.\n"
       "  SOURCE - reads standard input, DEST - writes standard output; \"- -\" is a\n"
       "      streaming filter.\n"
       "  --in-place: each SOURCE file, and each file a SOURCE folder lists, converted\n"
       "      where it is, under its own name.\n"
       "\n"
       "Options:\n"
       "  -f, --from-code ENC   the sources' encoding (any letter case; -l lists them):\n"
       "                        cp936 (default, alias gbk), gb18030, cp950 (big5),\n"
       "                        cp932 (shift_jis, sjis), cp949 (uhc, euc-kr), byte for\n"
       "                        byte as Windows converts them; utf-8, utf-16le,\n"
       "                        utf-16be (a mark at the start says the file's own form);\n"
       "                        auto: each file's own, told among --candidates\n"
       "      --candidates LIST the encodings -f auto tells among, in order of\n"
       "                        preference (default utf-8,cp936,gb18030,cp950); a file\n"
       "                        it cannot tell is not converted, and fails\n"
       "  -t, --to-code FORM    the output's form: utf-16le (default, FF FE first),\n"
       "                        utf-8 (no mark), utf-8-bom (EF BB BF first), utf-16be\n"
       "                        (FE FF first)\n"
       "      --strict          a file with bytes that cannot be converted fails and is\n"
       "                        not written (the old DEST stays); the filter stops at\n"
       "                        the first such byte. By default they are replaced and\n"
       "                        named on standard error\n"
       "  -l, --list            list the encodings of -f with their aliases and the\n"
       "                        forms of -t, and exit\n"
       "      --force           write UTF-16 to standard output on a terminal too\n"
       "                        (refused by default; UTF-8 is written)\n"
       "  -r, --recursive       walk the subfolders, making the same folders in DEST\n"
       "                        (hidden folders left out, links followed, each folder\n"
       "                        walked once)\n"
       "      --list-folders    convert nothing: list on standard output, in the order\n"
       "                        -r walks them, the folders it walks, each relative to\n"
       "                        SOURCE (SOURCE itself as \".\"), ended by NUL, for\n"
       "                        parallel -0, one job without -r for each folder\n"
       "  -j, --jobs N          convert N files at once (default: the online processors)\n"
       "      --mask \"P1;P2\"    only the files that match the mask (written as the\n"
       "                        panel's masks are)\n"
       "  -a, --all             every file the panel lists without its filter (still no\n"
       "                        hidden files)\n"
       "      --skip-unicode    skip files that are Unicode already (beginning with\n"
       "                        FF FE, FE FF or EF BB BF, or valid UTF-8 with a\n"
       "                        character beyond ASCII); no failure\n"
       "      --no-clobber      never replace a destination that is there\n"
       "  -u, --update          replace a destination only with a newer source\n"
       "      --files-from=FILE convert the files listed in FILE (- for standard\n"
       "                        input), one a line, relative to SOURCE, mirrored under\n"
       "                        DEST, whatever the mask; a listed folder as a folder run\n"
       "  -0, --null            the list of --files-from, and the dry run's records,\n"
       "                        are separated by NUL\n"
       "  -k, --keep-time       the output keeps its source's modification time\n"
       "  -n, --dry-run         list \"SOURCE -> DEST\" a line on standard output, marking\n"
       "                        the files a run would skip or refuse; write nothing\n"
       "      --json            JSON Lines on standard output: a record for each file,\n"
       "                        and the summary's\n"
       "      --sync            flush the file systems written to disk before the\n"
       "                        summary (not by default, as cp and rsync)\n"
       "  -q, --quiet           say nothing but usage errors\n"
       "      --in-place        convert in place: into a hidden temporary file in the\n"
       "                        same folder, flushed, then renamed over the original;\n"
       "                        files converted already are skipped, so running again\n"
       "                        finishes an interrupted run; symbolic links and files\n"
       "                        with several hard links are not converted\n"
       "      --backup[=CONTROL]  keep the original under its backup name first, as\n"
       "                        cp does: none, numbered (NAME.~N~), existing (default),\n"
       "                        simple (NAME~)\n"
       "  -S, --suffix SUFFIX   the suffix of simple backups (default ~); giving one\n"
       "                        makes backups\n"
       "      --undo            put back from its backup each file that is still\n"
       "                        exactly its backup's conversion; a file changed since\n"
       "                        is left\n"
       "      --convert-names   names of files and folders that are not UTF-8 written\n"
       "                        in UTF-8 in the destination (renamed with --in-place);\n"
       "                        a second name that becomes the same fails, never\n"
       "                        overwrites\n"
       "      --names-from ENC  the names' encoding (default: -f when it is a legacy\n"
       "                        code page, otherwise cp936)\n"
       "      --progress        always show the progress line (by default only when\n"
       "                        standard error is a terminal)\n"
       "      --no-progress     never show it\n"
       "  -h, --help            show this help and exit\n"
       "  -V, --version         show the version and exit\n"
       "\n"
       "Messages follow the locale (LANGUAGE, LC_ALL, LC_MESSAGES, LANG); scripts\n"
       "should read --json or the exit status.\n"
       "\n"
       "Exit status:\n"
       "  0    no file failed\n"
       "  1    a file failed or was refused\n"
       "  2    could not start: bad usage, SOURCE missing or unreadable, SOURCE and\n"
       "       DEST the same folder, DEST cannot be made\n"
       "  141  standard output closed by its reader\n"
       "  130  stopped by SIGINT; 143 by SIGTERM; 129 its terminal closed (SIGHUP);\n"
       "       152 out of CPU time (SIGXCPU); other signals (SIGQUIT, SIGUSR1,\n"
       "       SIGUSR2) likewise 128 + their number. A second such signal ends it at\n"
       "       once\n"
       "\n"
       "Examples:\n"
       "  quillmere-convert lyrics lyrics-unicode\n"
       "  quillmere-convert -t utf-8 -r lyrics lyrics-utf8\n"
       "  quillmere-convert -f big5 -t utf-8 old-files new-files\n"
       "  quillmere-convert -r -j 4 --skip-unicode archive archive-unicode\n"
       "  quillmere-convert old.txt new.txt\n"
       "  quillmere-convert --in-place --backup -r -t utf-8 ~/lyrics\n"
       "  quillmere-convert --convert-names -t utf-8 lyrics.zip lyrics\n"
       "  quillmere-convert -r --convert-names --in-place downloads\n"
       "  gunzip -c old.txt.gz | quillmere-convert - - > new.txt\n")};
// A file skipped as Unicode already.
inline constexpr Text kSkipped{N_("already Unicode, skipped")};
// Usage errors of -f and -t, before the name given.
inline constexpr Text kUnknownEncoding{N_("unknown encoding (-l lists them): ")};
inline constexpr Text kUnknownForm{N_("unknown output form (-l lists them): ")};
// After a file whose bytes its encoding did not all map: "{n}" stands for the
// number of characters replaced.
inline constexpr Text kReplaced{N_("{n} bytes could not be converted and were replaced")};
// After kReplaced, for code page 936 text holding four-byte GB18030 sequences.
inline constexpr Text kLooksLikeGb18030{
    N_(" (it holds four-byte GB18030 sequences: -f gb18030 reads them)")};
// --strict: a file not written, and the filter's output cut short.
inline constexpr Text kUnmappable{
    N_("holds bytes that cannot be converted, not written (--strict)")};
inline constexpr Text kUnmappableOutputCut{
    N_("holds bytes that cannot be converted, output cut short (--strict)")};
// -f auto: a file whose encoding cannot be told, "PATH: " before it; "{n}"
// stands for why: the encodings it is between (kOr between their names), that
// it looks binary, that no candidate reads it, that the one that reads it gives
// unlikely text, or that its bytes after the first 64 KiB are valid in none of
// the ones that read the first ("{n}" stands for their names).
inline constexpr Text kCannotTell{N_("cannot tell the encoding ({n})")};
inline constexpr Text kOr{N_(" or ")};
inline constexpr Text kLooksBinary{N_("it looks binary")};
inline constexpr Text kNoCandidateReads{N_("no candidate reads it")};
inline constexpr Text kUnlikelyText{N_("{n} reads it as unlikely text")};
inline constexpr Text kNotPastWindow{N_("{n} does not read it past the first 64 KiB")};
// The summary of -f auto: "{n}" stands for the number of files, "{encoding}"
// for an encoding's name; one line for each encoding files were read in.
inline constexpr Text kReadIn{N_("{n} read as {encoding}")};
inline constexpr Text kUncertainFiles{N_("{n} of uncertain encoding, not converted")};
// --candidates: a name that is no encoding of -f, and --candidates with a -f other than auto.
inline constexpr Text kUnknownCandidate{N_("unknown encoding in --candidates (-l lists them): ")};
inline constexpr Text kCandidatesNeedAuto{N_("--candidates needs -f auto")};
// UTF-16 refused on a terminal.
inline constexpr Text kNotToATerminal{
    N_("UTF-16 is not written to a terminal (use -t utf-8, or --force)")};
// The summary's line of files with replaced bytes: "{n}" stands for their number.
inline constexpr Text kFilesWithReplacements{
    N_("{n} files hold bytes that could not be converted")};
// The summary's first lines, as the window words them: "{n}" stands for the
// number of files.
inline constexpr Text kSucceeded{N_("{n} converted")};
inline constexpr Text kFailed{N_("{n} failed")};
// The summary's line of files left alone.
inline constexpr Text kSkips{N_("{n} skipped")};
// The summary's last line after a stop signal.
inline constexpr Text kInterrupted{N_("interrupted, {n} files not converted")};
// A run that found no file.
inline constexpr Text kNothingToConvert{N_("nothing to convert")};
// DEST is SOURCE, also through a mirror.
inline constexpr Text kSameDirectory{N_("choose a different destination folder")};
// - given with a folder.
inline constexpr Text kWithFolder{N_("- cannot be used with a folder")};
// A legacy code page's file that begins with a UTF-16 mark.
inline constexpr Text kAlreadyUnicode{N_("is a Unicode file already")};
inline constexpr Text kOutOfMemory{N_("out of memory")};
// What failed, in "PATH: WHAT: REASON".
inline constexpr Text kOpenFailed{N_("cannot open file")};
inline constexpr Text kReadFailed{N_("cannot read file")};
inline constexpr Text kCreateFailed{N_("cannot create file")};
inline constexpr Text kLockFailed{N_("cannot lock file")};
inline constexpr Text kWriteFailed{N_("cannot write file")};
inline constexpr Text kRenameFailed{N_("cannot rename file")};
inline constexpr Text kFolderCreateFailed{N_("cannot create folder")};
// Reasons no error number gives.
inline constexpr Text kShortRead{N_("fewer bytes read than the file's length")};
inline constexpr Text kNotARegularFile{N_("not a regular file")};
inline constexpr Text kIsTheSource{N_("is the source itself")};
inline constexpr Text kNoWriteBit{N_("read-only file")};
inline constexpr Text kClaimedByRun{N_("is a source of this run or a file it has written")};
// --in-place: the files it leaves, and why.
inline constexpr Text kSymbolicLink{
    N_("is a symbolic link, not converted in place (that would rewrite the file it leads to)")};
inline constexpr Text kHardLinked{
    N_("has other hard links, not converted in place (a rename would split it from them)")};
// --undo: a file no longer the conversion of its backup, and the summary's
// lines ("{n}" stands for the number of files).
inline constexpr Text kChangedSinceConversion{N_("changed since it was converted, not restored")};
inline constexpr Text kRestored{N_("{n} restored")};
inline constexpr Text kNotRestored{N_("{n} not restored")};
// An archive's entries that are not written, and why.
inline constexpr Text kLeavesDestination{N_("path would leave DEST, not written")};
inline constexpr Text kArchiveLink{N_("is a link, not written")};
inline constexpr Text kEncrypted{N_("encrypted, cannot be read")};
inline constexpr Text kSameNameWritten{
    N_("has the name of a file this run has written, not written")};
inline constexpr Text kWithArchive{N_("- cannot be used with an archive")};
// The dry run's mark after a file a run would skip, or refuse.
inline constexpr Text kPlanSkipped{N_(" (skip)")};
inline constexpr Text kPlanRefused{N_(" (refuse: is a Unicode file already)")};
// --json where standard output carries the text or the folders' list.
inline constexpr Text kJsonNeedsOutput{
    N_("--json cannot be used with output to standard output or --list-folders")};
// --files-from: an entry that leads outside SOURCE, and the list unread.
inline constexpr Text kOutsideSource{N_("outside SOURCE, not converted")};
inline constexpr Text kListUnreadable{N_("cannot read the list of files")};
inline constexpr Text kFilesFromNeedsFolder{N_("--files-from needs SOURCE to be a folder")};
// --convert-names --in-place: the summary's line of names written in UTF-8.
inline constexpr Text kRenamed{N_("{n} renamed")};
// The progress line: "{n}" stands for the files done and their total, and for
// the time left.
inline constexpr Text kProgressFiles{N_("files {n}")};
inline constexpr Text kProgressLeft{N_("  {n} left")};
// Usage errors, each followed by what it is about.
inline constexpr Text kUnknownOption{N_("unknown option or argument too many: ")};
inline constexpr Text kMaskAndAll{N_("--mask and -a/--all cannot be used together")};
inline constexpr Text kMissingValue{N_("option needs a value: ")};
inline constexpr Text kNotAPositiveNumber{N_("the value must be a positive whole number: ")};
inline constexpr Text kBadArguments{N_("bad arguments: ")};
inline constexpr Text kTakesNoValue{N_("option takes no value: ")};
inline constexpr Text kEmptyValue{N_("option's value cannot be empty: ")};
inline constexpr Text kNeedsTwoPaths{N_("SOURCE and DEST are needed")};
inline constexpr Text kExtraArgument{N_("argument too many: ")};
inline constexpr Text kNamesFromAlone{N_("--names-from needs --convert-names")};
inline constexpr Text kNamesFromNotLegacy{
    N_("--names-from must be a legacy code page (-l lists them): ")};
inline constexpr Text kBadSuffix{N_("--suffix cannot be empty or hold /: ")};
inline constexpr Text kBadBackup{
    N_("invalid --backup (none, off, simple, never, existing, nil, numbered, t): ")};
inline constexpr Text kNoClobberInPlace{
    N_("--no-clobber and --update cannot be used with --in-place")};
inline constexpr Text kUndoAlone{N_("--undo needs --in-place")};
inline constexpr Text kBackupAlone{N_("--backup and --suffix need --in-place")};
inline constexpr Text kInPlaceNeedsSource{N_("--in-place needs a SOURCE at least")};
inline constexpr Text kInPlaceStandardStream{N_("--in-place cannot be used with -")};
inline constexpr Text kUndoNeedsBackups{N_("--undo needs backups (--backup cannot be none)")};
inline constexpr Text kListFoldersInPlace{N_("--list-folders cannot be used with --in-place")};
inline constexpr Text kListFoldersNeedsSource{N_("--list-folders needs a SOURCE")};
inline constexpr Text kListFoldersStandardStream{N_("--list-folders cannot be used with -")};

}  // namespace cli::text
