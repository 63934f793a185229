/*
 * Splits a mask at its semicolons into folded patterns once, then counts for each name how many of
 * them match. Names must arrive folded the same way, because the matching compares code points
 * exactly.
 */
#include "listing/file_mask.h"

#include "listing/case_fold.h"

namespace listing {
namespace {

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
      // On a mismatch the latest star takes one more character and matching restarts after it. For
      // "*ab" and "aab", "b" fails against the second "a", so the star takes the first "a" and
      // "ab" then matches.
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

FileMask::FileMask(std::string_view mask) {
  while (true) {
    const std::size_t semicolon = mask.find(';');
    const std::string_view text = mask.substr(0, semicolon);
    if (!text.empty()) {
      Pattern pattern{FoldCase(text), {}};
      // "read*.*" also keeps "read*", which matches "readme". For ".*" alone nothing remains, and
      // MatchCount skips the empty form.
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
    if (WildcardMatch(pattern.whole, folded) ||
        (!has_dot && !pattern.without_any_extension.empty() &&
         WildcardMatch(pattern.without_any_extension, folded))) {
      ++count;
    }
  }
  return count;
}

}  // namespace listing
