// Small helpers for decoder tests.
#pragma once

#include <string>
#include <string_view>

#include "cp936/code_page_936.h"

namespace test {

// The whole output of cp936::Decode for text, checking that count and fill agree.
inline std::u16string Decode(std::string_view text) {
  const std::size_t count = cp936::Decode(text, nullptr, 0);
  std::u16string out(count, u'\0');
  const std::size_t written = cp936::Decode(text, out.data(), out.size());
  out.resize(written);
  return count == written ? out : u"<count and fill disagree>";
}

}  // namespace test
