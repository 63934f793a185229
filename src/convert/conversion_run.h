// A conversion run: a batch of files converted from one source folder into one
// destination folder, as a front end starts it (the window's 转换, the command
// line). It guards what a single conversion cannot see on its own:
//
// - the destination folder may be the source folder by a way no name or inode
//   number shows (a FUSE mirror such as bindfs; an exFAT stick, whose driver
//   gives each spelling of a folder's name an inode number of its own): a probe
//   file, made in the destination folder with a unique hidden name and removed at
//   once, is looked for in the source folder;
// - the destination folder may ignore letter case (FAT and exFAT sticks), so that
//   Song.lrc and song.lrc would be one file: the same probe, looked for under its
//   name in capitals, tells;
// - a destination may lead to one of the run's sources (a link), or to a file the
//   run has written already.
//
// While a run lives it is the active one, and every ConvertFileToUnicode call, on
// any thread, consults it: a destination that is one of the run's sources (by
// the device and inode of the file it opened, or, when the destination folder is
// the source folder, by its name there), or a file the run has written or is
// writing (by device and inode, or by name with letter case ignored where the
// destination folder ignores it), is refused with 新建文件失败 and left as it is.
// The command line converts with several jobs at once through one run: every
// member is safe to use from several threads.
#pragma once

#include <sys/stat.h>

#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "listing/file_identity.h"

namespace convert {

class ConversionRun {
 public:
  // Starts a run of the files at sources (paths), to be converted from
  // source_folder into destination_folder, and makes it the active run until it
  // is destroyed. Writes and removes the probe file in destination_folder, unless
  // both folders are the same by name or on disk.
  ConversionRun(const std::string& source_folder, const std::string& destination_folder,
                const std::vector<std::string>& sources);
  ConversionRun(const ConversionRun&) = delete;
  ConversionRun& operator=(const ConversionRun&) = delete;
  ~ConversionRun();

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

  // The run that is active, or nullptr.
  static ConversionRun* Active();

  // For ConvertFileToUnicode, in this order. ClaimName, before the destination
  // is opened: false when the run has written, or is writing, a file of that
  // name (letter case ignored where the folder ignores it); the name is then
  // the conversion's. ClaimFile, on the file it opened: false when that is one
  // of the run's sources or a file the run has written or is writing. The
  // Release calls give a claim back when the conversion failed and nothing of it
  // is left. Wrote: the conversion succeeded; fd is still open.
  bool ClaimName(const std::string& destination);
  bool ClaimFile(const struct stat& opened);
  void ReleaseName(const std::string& destination);
  void ReleaseFile(const struct stat& opened);
  void Wrote(int fd, const struct stat& opened);

 private:
  void Probe(const std::string& source_folder);
  std::u32string NameKey(const std::string& destination) const;
  std::u32string Key(std::string_view name) const;  // letter case folded when it is ignored

  ConversionRun* previous_;  // the run that was active before this one
  int destination_folder_ = -1;
  bool destination_is_source_ = false;
  bool ignores_case_ = true;
  std::set<listing::FileIdentity> sources_;
  // When the destination folder is the source folder: "folder/" of the
  // destination, and the keys of the sources' names below the source folder.
  std::string destination_prefix_;
  std::set<std::u32string> source_names_;

  std::mutex mutex_;  // guards what follows
  std::set<listing::FileIdentity> written_;
  std::set<std::u32string> written_names_;  // keys, when the folder ignores case
  std::vector<int> flush_through_;          // a descriptor on each file system written
  std::set<dev_t> devices_;                 // of flush_through_
};

}  // namespace convert
