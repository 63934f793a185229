// Every byte of a source file, read into memory owned by one conversion.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "convert/conversion_buffer.h"

namespace convert {

enum class ReadResult { kRead, kFailed, kNoMemory };

class SourceBytes {
 public:
  // Reads the open file fd to its end. Its reported length is read in one read
  // into one buffer; whatever it holds beyond that (a /proc file reports 0) is
  // read after it. kFailed when reading fails or gives fewer bytes than reported
  // (the file shrank while it was read), kNoMemory when the memory is missing.
  ReadResult Read(int fd, std::uint64_t reported_length);

  std::string_view bytes() const { return bytes_; }

 private:
  std::unique_ptr<Buffer> buffer_;
  std::string grown_;  // the whole file, when it held more than it reported
  std::string_view bytes_;
};

}  // namespace convert
