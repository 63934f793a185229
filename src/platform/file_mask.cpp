/*
 * Matches file names against wildcard patterns separated by semicolons, with letter case ignored.
 * FileMask folds its patterns once through FoldCase, and MatchCount expects a name that the caller
 * has folded the same way.
 */
#include "platform/file_mask.h"

#include <QChar>

namespace platform {
namespace {

// The code point of the valid UTF-8 sequence at bytes[i], and its length (0 when
// there is none).
std::pair<char32_t, std::size_t> DecodeUtf8(std::string_view bytes, std::size_t i) {
  const auto lead = static_cast<unsigned char>(bytes[i]);
  if (lead < 0x80) return {lead, 1};
  const std::size_t length = lead >= 0xF5   ? 0
                             : lead >= 0xF0 ? 4
                             : lead >= 0xE0 ? 3
                             : lead >= 0xC2 ? 2
                                            : 0;
  if (length == 0 || i + length > bytes.size()) return {0, 0};
  // Keeps the lead byte's payload bits: for C3 A9, 0xC3 & 0x1F is 3, and (3 << 6) | 0x29 gives
  // 0xE9.
  char32_t c = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(bytes[i + k]);
    if ((next & 0xC0) != 0x80) return {0, 0};
    c = (c << 6) | (next & 0x3F);
  }
  const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  // Overlong forms are refused too: E0 80 80 would decode to 0, though three bytes must reach
  // 0x800.
  if (c < smallest[length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return {0, 0};
  return {c, length};
}

bool WildcardMatch(std::u32string_view pattern, std::u32string_view name) {
  std::size_t p = 0, n = 0;
  std::size_t star = std::u32string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == U'*') {
      star = p++;
      resume = n;
    } else if (star != std::u32string_view::npos) {
      // After a mismatch the last star takes in one more character: with *.txt against a.b.txt,
      // the try at the first dot fails on b and the one at the second succeeds.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == U'*') ++p;
  return p == pattern.size();
}

}  // namespace

std::u32string FoldCase(std::string_view name) {
  std::u32string folded;
  folded.reserve(name.size());
  std::size_t i = 0;
  while (i < name.size()) {
    const auto [c, length] = DecodeUtf8(name, i);
    if (length == 0) {
      // A byte outside valid UTF-8 becomes a lone surrogate, FF turning into U+DCFF. DecodeUtf8
      // never returns one, so it cannot equal a real character.
      folded.push_back(0xDC00 + static_cast<unsigned char>(name[i]));
      i += 1;
    } else {
      folded.push_back(c < 0x80 ? (c >= 'A' && c <= 'Z' ? c + 32 : c) : QChar::toCaseFolded(c));
      i += length;
    }
  }
  return folded;
}

FileMask::FileMask(std::string_view mask) {
  while (true) {
    const std::size_t semicolon = mask.find(';');
    const std::string_view text = mask.substr(0, semicolon);
    if (!text.empty()) {
      Pattern pattern{FoldCase(text), {}};
      // A pattern ending in .* gets a second form for names without a dot: read*.* also yields
      // read*, which finds readme.
      if (pattern.whole.size() >= 2 && pattern.whole.ends_with(U".*")) {
        pattern.without_any_extension = pattern.whole.substr(0, pattern.whole.size() - 2);
      }
      patterns_.push_back(std::move(pattern));
    }
    if (semicolon == std::string_view::npos) break;
    mask.remove_prefix(semicolon + 1);
  }
}

int FileMask::MatchCount(std::u32string_view folded) const {
  const bool has_dot = folded.find(U'.') != std::u32string_view::npos;
  int count = 0;
  for (const Pattern& pattern : patterns_) {
    // A pattern adds one at most, even when both its forms match.
    if (WildcardMatch(pattern.whole, folded) ||
        (!has_dot && !pattern.without_any_extension.empty() &&
         WildcardMatch(pattern.without_any_extension, folded))) {
      ++count;
    }
  }
  return count;
}

}  // namespace platform
