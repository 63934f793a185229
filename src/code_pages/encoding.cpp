/*
 * Maps encodings and output forms to their names and back. Two constant tables hold one entry per
 * value, with its listed name and its aliases; the lookups by name go through Find, which compares
 * with SameLetters, and NameOf searches the same tables by value. The tables are separate, so
 * "utf-16le" is found in both, while "utf-8-bom" names an output form only. An unknown name gives
 * nullopt.
 */
#include "code_pages/encoding.h"

#include <array>

namespace code_pages {

bool SameLetters(std::string_view a, std::string_view b) {
  // Equal sizes also keep b[i] in range below.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Folds A-Z only, whatever the locale; other bytes must match exactly, so "UTF-8" equals
    // "utf-8" but not "utf_8".
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

namespace {

// The entries hold only spans over these alias arrays, so the arrays must outlive the tables, as
// they do at namespace scope.
constexpr std::string_view kCp936Aliases[] = {"gbk", "windows-936"};
constexpr std::string_view kCp950Aliases[] = {"big5", "windows-950"};
constexpr std::string_view kCp932Aliases[] = {"shift_jis", "sjis", "windows-31j"};
constexpr std::string_view kCp949Aliases[] = {"uhc", "euc-kr", "windows-949"};
constexpr std::string_view kUtf8Aliases[] = {"utf8"};
constexpr std::string_view kUtf16LeAliases[] = {"utf16le"};
constexpr std::string_view kUtf16BeAliases[] = {"utf16be"};

// Encodings() hands this out as it stands, so the order here is the order listed.
constexpr std::array kEncodings = {
    EncodingName{Encoding::kCp936, "cp936", kCp936Aliases},
    EncodingName{Encoding::kGb18030, "gb18030", {}},
    EncodingName{Encoding::kCp950, "cp950", kCp950Aliases},
    EncodingName{Encoding::kCp932, "cp932", kCp932Aliases},
    EncodingName{Encoding::kCp949, "cp949", kCp949Aliases},
    EncodingName{Encoding::kUtf8, "utf-8", kUtf8Aliases},
    EncodingName{Encoding::kUtf16Le, "utf-16le", kUtf16LeAliases},
    EncodingName{Encoding::kUtf16Be, "utf-16be", kUtf16BeAliases},
};

constexpr std::string_view kUtf8BomAliases[] = {"utf8-bom"};

constexpr std::array kOutputForms = {
    OutputFormName{OutputForm::kUtf16Le, "utf-16le", kUtf16LeAliases},
    OutputFormName{OutputForm::kUtf8, "utf-8", kUtf8Aliases},
    OutputFormName{OutputForm::kUtf8Bom, "utf-8-bom", kUtf8BomAliases},
    OutputFormName{OutputForm::kUtf16Be, "utf-16be", kUtf16BeAliases},
};

// The entry of table whose name or alias is name.
template <typename Table>
auto Find(const Table& table, std::string_view name) -> const typename Table::value_type* {
  // The first match in table order wins, so a name or alias repeated in a later entry of the same
  // table would never be reached.
  for (const auto& each : table) {
    if (SameLetters(each.name, name)) return &each;
    for (const std::string_view alias : each.aliases) {
      if (SameLetters(alias, name)) return &each;
    }
  }
  return nullptr;
}

}  // namespace

// The span views a constant with static lifetime, so callers may keep it.
std::span<const EncodingName> Encodings() { return kEncodings; }
std::span<const OutputFormName> OutputForms() { return kOutputForms; }

std::optional<Encoding> FindEncoding(std::string_view name) {
  if (const auto* found = Find(kEncodings, name)) return found->encoding;
  return std::nullopt;
}

std::optional<OutputForm> FindOutputForm(std::string_view name) {
  if (const auto* found = Find(kOutputForms, name)) return found->form;
  return std::nullopt;
}

std::string_view NameOf(Encoding encoding) {
  for (const EncodingName& each : kEncodings) {
    if (each.encoding == encoding) return each.name;
  }
  // Reached only for a value without a table entry; a new enumerator needs one to have a name.
  return {};
}

std::string_view NameOf(OutputForm form) {
  for (const OutputFormName& each : kOutputForms) {
    if (each.form == form) return each.name;
  }
  return {};
}

}  // namespace code_pages
