// A conversion run: a batch of files converted from one source folder into one
// destination folder, as a front end starts it (the window's 转换, the command
// line). It holds the run's steps, written once for both: it refuses a
// destination folder that is the source folder (DestinationIsSource), converts
// each file through the conversion core and counts what happened, flushes what
// it wrote, and gives the summary's figures. And it guards what a single
// conversion cannot see on its own (convert/destination_claims.h): while a run
// lives, a destination that is one of its sources (by the device and inode of
// the file there, or, when the destination folder is the source folder, by its
// name there), or a file it has written or is writing (by device and inode, or
// by name with letter case ignored where the destination folder ignores it), is
// refused and left as it is. Every member is safe to use from several threads.
#pragma once

#include <sys/stat.h>

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "convert/conversion.h"
#include "convert/destination_claims.h"
#include "convert/observer.h"
#include "convert/outcome.h"
#include "listing/file_identity.h"

namespace run {

class ConversionRun final : public convert::DestinationClaims {
 public:
  // Starts a run of the files at sources (paths), to be converted from
  // source_folder into destination_folder, and makes it the active run until it
  // is destroyed (the claims ConvertFileToUnicode consults). Writes and removes the probe file in
  // destination_folder, unless both folders are the same by name or on disk.
  ConversionRun(const std::string& source_folder, const std::string& destination_folder,
                const std::vector<std::string>& sources);
  ConversionRun(const ConversionRun&) = delete;
  ConversionRun& operator=(const ConversionRun&) = delete;
  ~ConversionRun() override;

  // The destination folder is the source folder: the same name, the same folder
  // on disk (a link, a bind mount), or the source folder seen through a mirror
  // (the probe showed up there). A front end refuses such a run with
  // 请选择不同的目标路径 before it converts anything.
  bool DestinationIsSource() const { return destination_is_source_; }
  // The destination folder ignores letter case, or it could not be found out
  // (no probe could be made there), in which case names are compared as if it did.
  bool DestinationIgnoresCase() const { return ignores_case_; }

  // Writes out to disk everything the run has written (syncfs on the file system
  // of the destination folder and of every other file system a destination led
  // to) and tells whether that succeeded. False when a write failed that only
  // shows now: a disk that filled up underneath, a stick pulled out.
  bool Flush();

  // Converts source into destination through the conversion core, with this
  // run's claims, and counts the outcome: written (and whether bytes were
  // replaced), a failure, or neither when stopped or skipped. observer may be
  // null. keep_times: the destination gets the source's access and
  // modification times. conversion: code page 936 into UTF-16LE by default.
  convert::Outcome Convert(const std::string& source, const std::string& destination,
                           convert::Observer* observer, bool keep_times = false,
                           const convert::Conversion& conversion = {});
  // Counts a file the front end left alone (--skip-unicode), or a failure it
  // found itself (a folder that could not be read).
  void CountSkipped() { ++skipped_; }
  void CountFailure() { ++failures_; }

  // Flush, and a failed flush counted as one more failure; true when it succeeded.
  bool FlushAndCount();

  int Successes() const { return successes_; }
  int Failures() const { return failures_; }
  int Skipped() const { return skipped_; }
  // Of the files written, those with bytes their encoding does not map.
  int WithReplacements() const { return with_replacements_; }

  // convert::DestinationClaims.
  bool ClaimName(const std::string& destination, int folder_fd) override;
  bool ClaimFile(const struct stat& existing) override;
  void ReleaseName(const std::string& destination, int folder_fd) override;
  void ReleaseFile(const struct stat& existing) override;
  void WillWriteIn(int folder_fd) override;
  void Wrote(int fd, const struct stat& status) override;

 private:
  // Probes the destination folder: whether it is the source folder seen through
  // a mirror, whether it ignores letter case, and the source folder it mirrors
  // otherwise (returned; empty when none).
  std::string Probe(const std::string& source_folder);
  // What the run must know of a folder it writes into: whether names there are
  // compared with letter case ignored (true where no probe can be made), and
  // the source folder it shows, when it is a mirror of one (a FUSE mirror,
  // whose files have inode numbers of their own).
  struct FolderRule {
    bool folds_case = true;
    std::string mirrors;  // a source folder, or empty
  };
  // The rule of the folder open as folder_fd, by its device and inode (so that
  // a path swapped for a link to another folder meanwhile is another folder):
  // the destination folder's is its probe's; a folder on the destination
  // folder's file system has the same rule, unless that folder is a mirror;
  // any other (a subfolder that is a link to, or a mount of, another file
  // system, or a folder of a mirror) is probed once.
  FolderRule RuleOf(int folder_fd);
  // The source folder in which the probe called name shows up, or empty;
  // looked_in, a folder already looked in, is not looked in again.
  std::string MirroredSourceFolder(const std::string& name, const std::string& looked_in) const;
  std::u32string NameKey(const std::string& destination) const;
  std::u32string Key(std::string_view name) const;  // letter case folded when it is ignored

  convert::DestinationClaims* previous_;  // the claims active before this run
  int destination_folder_fd_ = -1;
  dev_t destination_device_ = 0;
  bool destination_is_source_ = false;
  bool ignores_case_ = true;
  bool destination_mirrors_ = false;  // the destination folder is a mirror of a source folder
  std::set<listing::FileIdentity> sources_;
  std::set<std::string> source_paths_;       // the sources, clean
  std::vector<std::string> source_folders_;  // the folders that hold them, each once
  // When the destination folder is the source folder: "folder/" of the
  // destination, and the keys of the sources' names below the source folder.
  std::string destination_prefix_;
  std::set<std::u32string> source_names_;

  std::mutex mutex_;  // guards what follows
  // The files written or being written, with their status change time: a file
  // of that device and inode changed since (another program replaced the file,
  // and its inode number went to a new one) is not this run's any more.
  std::map<listing::FileIdentity, struct timespec> written_;
  std::set<std::u32string> written_names_;             // keys, when the folder ignores case
  std::vector<int> flush_through_;                     // a descriptor on each file system written
  std::set<dev_t> devices_;                            // of flush_through_
  std::set<listing::FileIdentity> cleaned_;            // folders rid of stale temporary files
  std::map<listing::FileIdentity, FolderRule> rules_;  // of each folder asked about

  std::atomic<int> successes_{0};
  std::atomic<int> with_replacements_{0};
  std::atomic<int> failures_{0};
  std::atomic<int> skipped_{0};
};

}  // namespace run
