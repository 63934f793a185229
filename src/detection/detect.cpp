#include "detection/detect.h"

#include "code_pages/unicode_forms.h"

namespace detection {

std::span<const Encoding> DefaultCandidates() {
  static constexpr Encoding kDefault[] = {Encoding::kUtf8, Encoding::kCp936, Encoding::kGb18030,
                                          Encoding::kCp950};
  return kDefault;
}

Verdict Detect(std::string_view text, bool, std::span<const Encoding>) {
  Verdict verdict;
  if (code_pages::ValidUtf8Length(text) != text.size()) verdict.doubt = Doubt::kNoReading;
  return verdict;
}

}  // namespace detection
