// Small helpers for decoder tests.
#pragma once

#include <string>
#include <string_view>

#include "code_pages/code_page_936.h"

namespace test {

// The units of text as cp936::Decode gives them in fill mode, checked against its
// count mode and against the reference decoder DecodeScalar: where they disagree,
// a text that no expected value holds.
inline std::u16string Decode(std::string_view text) {
  const std::size_t count = cp936::Decode(text, nullptr, 0);
  std::u16string out(count, u'\0');
  out.resize(cp936::Decode(text, out.data(), out.size()));
  std::u16string reference(text.size(), u'\0');
  reference.resize(cp936::DecodeScalar(text, reference.data(), reference.size()));
  if (out.size() != count) return u"<count and fill disagree>";
  if (out != reference) return u"<Decode and DecodeScalar disagree>";
  return out;
}

}  // namespace test
