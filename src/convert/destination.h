// The destination of one conversion, replaced whole or not at all. The text is
// written into a temporary file beside the destination (beside a link's target,
// so that the link keeps pointing where it did), which then takes the
// destination's name in one rename: whoever looks, and whenever the process
// dies, finds the old file or the complete new one. A file that is there is
// checked on what was opened, and locked (flock) until it is replaced, so that
// two conversions into one destination replace it one after the other.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>

#include "convert/destination_claims.h"
#include "convert/observer.h"
#include "convert/outcome.h"
#include "convert/temporary_file.h"

namespace convert {

class Destination {
 public:
  // The destination path, for a conversion of the open source with status
  // (its length is the progress's total). claims may be null. keep_times: the
  // new file gets the source's access and modification times.
  Destination(std::string path, const struct stat& source, DestinationClaims* claims,
              Observer& observer, bool keep_times);
  Destination(const Destination&) = delete;
  Destination& operator=(const Destination&) = delete;
  ~Destination();  // without Commit: nothing of the text is left

  // Returns the descriptor to write the text to, or -1 with the outcome. What
  // is there is refused (nothing of it changed) when it is no regular file (a
  // folder, FIFO or device, behind a link too), the source, a file without any
  // write permission bit (read-only whoever runs the program, root included),
  // one this process may not write, or one claims refuses. A lock another
  // process holds on it is waited for as long as observer lets.
  int Open(Outcome& outcome);

  // After the whole text is written: puts it in the destination's place. A file
  // that was there keeps its mode and, where the process may give it, its
  // owner, and is flushed to disk before it is replaced; a new file has the
  // source's permission bits less the umask, as cp makes it, and is always
  // readable and writable by its owner. A destination
  // with other hard links is written in place instead, so that every name
  // sees the new text (a failure then empties it).
  Outcome Commit();

 private:
  Outcome Refuse(Status status, Step step, int error, Refusal refusal = Refusal::kNone);
  // Opens and locks what is at target_; false with the outcome when refused.
  bool OpenExisting(Outcome& outcome);
  bool Lock(int fd, Outcome& outcome);
  int OpenInPlace(Outcome& outcome);

  std::string path_;
  std::string target_;  // path_ with its links followed
  int folder_fd_ = -1;  // the folder of target_, as opened once (O_PATH)
  std::string name_;    // target_'s name in it
  struct stat source_;
  DestinationClaims* claims_;
  Observer& observer_;
  bool keep_times_;

  bool claimed_name_ = false;
  int existing_fd_ = -1;  // what was there, locked, until the end
  std::optional<struct stat> existing_;
  bool in_place_ = false;
  int in_place_fd_ = -1;
  TemporaryFile temporary_;
  bool committed_ = false;
};

}  // namespace convert
