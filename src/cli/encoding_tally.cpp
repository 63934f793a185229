/*
 * Sorts outcomes into atomic counters, one for each encoding and one for the uncertain, and later
 * turns those above zero into summary lines.
 */
#include "cli/encoding_tally.h"

#include "cli/outcome_message.h"
#include "cli/texts.h"

namespace cli {

void EncodingTally::Count(const convert::Outcome& outcome) {
  if (outcome.Written()) {
    const auto index = static_cast<std::size_t>(outcome.encoding);
    // An encoding past the last slot goes uncounted rather than being written outside the array;
    // Lines passes over it likewise.
    if (index < kEncodings) ++read_in_[index];
  } else if (outcome.status == convert::Status::kUncertain) {
    ++uncertain_;
  }
}

std::string EncodingTally::Lines() const {
  std::string lines;
  for (const code_pages::EncodingName& name : code_pages::Encodings()) {
    const auto index = static_cast<std::size_t>(name.encoding);
    if (index >= kEncodings || read_in_[index] == 0) continue;
    lines += Filled(WithNumber(text::kReadIn, static_cast<std::uint64_t>(read_in_[index])).c_str(),
                    name.name, "{encoding}") +
             "\n";
  }
  if (uncertain_ > 0) {
    lines +=
        WithNumber(text::kUncertainFiles, static_cast<std::uint64_t>(uncertain_.load())) + "\n";
  }
  return lines;
}

}  // namespace cli
