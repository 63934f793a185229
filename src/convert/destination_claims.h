// What a run lets its conversions write: the seam through which a run (one
// batch of files, on one thread or several) refuses a destination that one
// conversion alone cannot see is wrong. Every member must be safe to call from
// several threads at once.
#pragma once

#include <sys/stat.h>

#include <string>

namespace convert {

class DestinationClaims {
 public:
  virtual ~DestinationClaims() = default;

  // In this order, for one destination. ClaimName, before anything in the
  // folder is opened: false when the run has written, or is writing, a file of
  // that name (letter case ignored where the folder ignores it), or must not
  // write into the folder open as folder_fd (a descriptor of the folder the
  // file will be written into, whatever its path leads to). ClaimFile, on the file that is
  // there already: false when it is one of the run's sources or a file the run
  // has written or is writing. The Release calls give a claim back when the
  // conversion failed and left nothing. WillWriteIn: the conversion's file is
  // about to be made in the folder open as folder_fd. Wrote: the conversion is in place; fd is its
  // file, written with status.
  virtual bool ClaimName(const std::string& destination, int folder_fd) = 0;
  virtual bool ClaimFile(const struct stat& existing) = 0;
  virtual void ReleaseName(const std::string& destination, int folder_fd) = 0;
  virtual void ReleaseFile(const struct stat& existing) = 0;
  virtual void WillWriteIn(int folder_fd) = 0;
  virtual void Wrote(int fd, const struct stat& status) = 0;
};

// The claims of the run going on, which ConvertFileToUnicode consults (null
// when none is); SetActiveClaims returns the ones it replaces.
DestinationClaims* ActiveClaims();
DestinationClaims* SetActiveClaims(DestinationClaims* claims);

}  // namespace convert
