// -f auto: how many files were read in each encoding, and how many were left
// because their encoding could not be told, for the summary.
#pragma once

#include <array>
#include <atomic>
#include <string>

#include "convert/outcome.h"

namespace cli {

class EncodingTally {
 public:
  // Counts a conversion's outcome (from any thread).
  void Count(const convert::Outcome& outcome);
  // A line for each encoding files were read in, in the order -l lists them,
  // and one for the uncertain ones; each ends in a line feed.
  std::string Lines() const;

 private:
  static constexpr std::size_t kEncodings =
      static_cast<std::size_t>(code_pages::Encoding::kUtf16Be) + 1;
  std::array<std::atomic<int>, kEncodings> read_in_{};
  std::atomic<int> uncertain_{0};
};

}  // namespace cli
