// What one conversion did: written, or why not, with the step that failed, the
// system's error number and the path it concerns.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "code_pages/encoding.h"
#include "detection/detect.h"

namespace convert {

enum class Status {
  kWritten,          // the destination holds the whole conversion
  kSkipped,          // left alone by the run's choice (already Unicode, with --skip-unicode)
  kSourceMissing,    // no file under the source's name
  kNotARegularFile,  // the source is a folder, FIFO, device, socket or dangling link
  kUnreadable,       // the source could not be opened or read
  kAlreadyUnicode,   // the source begins with FF FE or FE FF
  kCannotCreate,     // the destination cannot be created, opened or locked, or is refused
  kCannotWrite,      // writing, flushing or putting the destination in place failed
  kNoMemory,         // the memory for the conversion's blocks is missing
  kUnmappable,       // with a strict conversion: the source has bytes its encoding does not map
  kStopped,          // the observer asked to stop; no part of the text is left
  kRefusedByRun,     // the run must not write it: one of its sources, or written already
  kLinked,           // in place: a symbolic link, or a file with other hard links
  kChanged,          // undone: the file is no longer the conversion of its backup
  kUncertain,        // told among candidates: its encoding cannot be told (doubt, between)
};

// The step that failed.
enum class Step { kNone, kOpen, kRead, kCreate, kLock, kWrite, kRename };

// Why a conversion was refused when no error number says it.
enum class Refusal {
  kNone,
  kShortRead,        // the source ended before its reported length (it shrank while read)
  kNotARegularFile,  // a FIFO, a device, a socket in its place or behind a link
  kIsTheSource,      // the source itself, by whatever path
  kNoWriteBit,       // a file without any write permission bit, read-only for all
  kSymbolicLink,     // in place: a symbolic link, which leads to a file elsewhere
  kHardLinked,       // in place: a file with other names, which a rename would split from it
};

struct Outcome {
  Status status = Status::kWritten;
  Step step = Step::kNone;
  int error = 0;  // errno of the failed step, 0 when there is none
  Refusal refusal = Refusal::kNone;
  std::string path;  // the source or the destination, whichever it concerns
  // Units written for bytes the source's encoding does not map (U+FFFD, a code
  // page's default unit), and of those, the four-byte GB18030 sequences met in
  // code page 936 (text_decoder.h). A strict conversion stops at the first.
  std::uint64_t replaced = 0;
  std::uint64_t four_byte_sequences = 0;
  // The encoding the source was read in: the conversion's, or the one told.
  code_pages::Encoding encoding = code_pages::Encoding::kCp936;
  // With kUncertain: why, and the encodings it was between (detection/detect.h);
  // kNoReading with encodings named: bytes after the first kDetectionWindow are
  // not valid in any of them.
  detection::Doubt doubt = detection::Doubt::kNone;
  std::vector<code_pages::Encoding> between;

  bool Written() const { return status == Status::kWritten; }
  // The source is what it is about (missing, unreadable, not a file, skipped);
  // otherwise it is about the destination.
  bool ConcernsTheSource() const {
    switch (status) {
      case Status::kSourceMissing:
      case Status::kNotARegularFile:
      case Status::kUnreadable:
      case Status::kAlreadyUnicode:
      case Status::kUnmappable:
      case Status::kSkipped:
      case Status::kLinked:
      case Status::kChanged:
      case Status::kUncertain:
        return true;
      default:
        return false;
    }
  }
};

}  // namespace convert
