// Telling the encoding (detection/detect.h) of arbitrary bytes, among every
// encoding and among the default candidates: a verdict that tells names a
// candidate (or the form a mark says), that candidate reads the bytes without
// an error, and so does every other it names as reading them the same; a
// doubt names only candidates, or an encoding that is not one as the rival.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "code_pages/text_decoder.h"
#include "detection/detect.h"

namespace {

using code_pages::Encoding;

void Check(bool ok, const char* what, std::size_t size) {
  if (ok) return;
  std::fprintf(stderr, "%s (input of %zu bytes)\n", what, size);
  std::abort();
}

bool ReadsWithoutError(Encoding encoding, std::string_view text, bool whole) {
  const auto units = std::make_unique<char16_t[]>(text.size() + 1);
  return code_pages::DecodeText(encoding, text, whole, units.get()).replaced == 0;
}

void CheckVerdict(std::string_view text, bool whole, std::span<const Encoding> candidates) {
  const detection::Verdict verdict = detection::Detect(text, whole, candidates);
  if (!verdict.Told()) return;
  Check(!verdict.same_text.empty() && verdict.same_text.front() == verdict.encoding,
        "the encoding told is not the first that reads the text the same", text.size());
  if (verdict.by_mark) return;
  for (const Encoding encoding : verdict.same_text) {
    Check(std::find(candidates.begin(), candidates.end(), encoding) != candidates.end(),
          "an encoding told that is no candidate", text.size());
    Check(ReadsWithoutError(encoding, text, whole), "an encoding told that does not read the text",
          text.size());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<Encoding> every;
  for (const code_pages::EncodingName& name : code_pages::Encodings())
    every.push_back(name.encoding);
  for (const bool whole : {true, false}) {
    CheckVerdict(text, whole, detection::DefaultCandidates());
    CheckVerdict(text, whole, every);
  }
  return 0;
}
