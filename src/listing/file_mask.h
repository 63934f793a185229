// File masks: patterns separated by ";", each with the wildcards "*" (any run of
// characters) and "?" (one character), letter case ignored. A pattern ending in
// ".*" also matches names without a dot ("*.*" matches every name).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace listing {

class FileMask {
 public:
  explicit FileMask(std::string_view mask);

  // How many of the mask's patterns match a name, given as FoldCase (listing/case_fold.h) gives it
  // (a file is listed once for each).
  int MatchCount(std::u32string_view folded_name) const;

 private:
  struct Pattern {
    std::u32string whole;
    std::u32string without_any_extension;  // the pattern less a final ".*", if it has one
  };
  std::vector<Pattern> patterns_;
};

}  // namespace listing
