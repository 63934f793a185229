/*
 * Walks the text once, switching between '...' and $'...' runs that a shell such as bash joins
 * back into one word.
 */
#include "cli/quoted_name.h"

#include <algorithm>
#include <cstdio>

namespace cli {
namespace {

constexpr bool IsControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

void AppendEscaped(std::string& out, unsigned char byte) {
  switch (byte) {
    case '\n':
      out += "\\n";
      return;
    case '\t':
      out += "\\t";
      return;
    case '\r':
      out += "\\r";
      return;
    default:
      break;
  }
  // Room for the backslash, three octal digits and the NUL: byte 0x1B gives \033.
  char octal[5];
  std::snprintf(octal, sizeof octal, "\\%03o", byte);
  out += octal;
}

}  // namespace

std::string Quoted(std::string_view text) {
  if (std::none_of(text.begin(), text.end(),
                   [](char c) { return IsControl(static_cast<unsigned char>(c)); })) {
    return std::string(text);
  }
  std::string quoted;
  enum class In { kNothing, kQuotes, kEscapes } in = In::kNothing;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const In wanted = IsControl(byte) ? In::kEscapes : In::kQuotes;
    // A change of kind closes the open run and starts the other: a, line feed, b becomes
    // 'a'$'\n''b'.
    if (wanted != in) {
      if (in != In::kNothing) quoted += '\'';
      quoted += wanted == In::kEscapes ? "$'" : "'";
      in = wanted;
    }
    if (wanted == In::kEscapes) {
      AppendEscaped(quoted, byte);
    } else if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  // Text without control bytes returned above, so a run is open here.
  quoted += '\'';
  return quoted;
}

}  // namespace cli
