// The encodings text is read in, and the forms it is written in, by name.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace code_pages {

enum class Encoding {
  kCp936,  // the default: what the window reads
  kGb18030,
  kCp950,
  kCp932,
  kCp949,
  kUtf8,
  kUtf16Le,
  kUtf16Be,
};

// The forms text is written in.
enum class OutputForm {
  kUtf16Le,  // FF FE, then UTF-16LE: the default, what the window writes
  kUtf8,     // UTF-8, no mark
  kUtf8Bom,  // EF BB BF, then UTF-8
  kUtf16Be,  // FE FF, then UTF-16BE
};

struct EncodingName {
  Encoding encoding;
  std::string_view name;                      // the name it is listed under
  std::span<const std::string_view> aliases;  // other names it is known by
};

struct OutputFormName {
  OutputForm form;
  std::string_view name;
  std::span<const std::string_view> aliases;
};

// Every encoding, in the order the list shows them.
std::span<const EncodingName> Encodings();
std::span<const OutputFormName> OutputForms();

// Whether two names are the same, letter case (A-Z) ignored.
bool SameLetters(std::string_view a, std::string_view b);

// The encoding or form called name (its name or an alias, letter case ignored).
std::optional<Encoding> FindEncoding(std::string_view name);
std::optional<OutputForm> FindOutputForm(std::string_view name);

std::string_view NameOf(Encoding encoding);
std::string_view NameOf(OutputForm form);

// UTF-8 or UTF-16: the text is Unicode already and may begin with a mark, which
// then says its form.
constexpr bool IsUnicode(Encoding encoding) {
  return encoding == Encoding::kUtf8 || encoding == Encoding::kUtf16Le ||
         encoding == Encoding::kUtf16Be;
}

}  // namespace code_pages
