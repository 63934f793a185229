/*
 * Two stateless byte tests that Detect runs on text without a byte-order mark before decoding: a
 * known header ends detection, while control bytes still leave UTF-16 candidates to try.
 */
#include "detection/binary_text.h"

#include <algorithm>
#include <array>

namespace detection {

bool HasBinaryHeader(std::string_view bytes) {
  using namespace std::string_view_literals;
  // The sv suffix counts NULs inside a header; split literals keep a hex escape from swallowing a
  // following hex digit, as \x7F would the E.
  static constexpr std::array kHeaders = {
      "\x7F"
      "ELF"sv,                // executables and libraries
      "\x89PNG\r\n\x1A\n"sv,  // PNG
      "GIF87a"sv,
      "GIF89a"sv,        // GIF
      "\xFF\xD8\xFF"sv,  // JPEG
      "%PDF-"sv,         // PDF
      "PK\x03\x04"sv,
      "PK\x05\x06"sv,  // ZIP
      "\x1F\x8B"sv,    // gzip
      "\xFD"
      "7zXZ\x00"sv,            // xz
      "7z\xBC\xAF\x27\x1C"sv,  // 7z
      "Rar!\x1A\x07"sv,        // RAR
      "\x28\xB5\x2F\xFD"sv,    // zstd
      "OggS"sv,
      "fLaC"sv,                 // sound
      "RIFF"sv,                 // WAV, AVI, WebP
      "\x00\x00\x01\x00"sv,     // icons
      "SQLite format 3\x00"sv,  // SQLite
      "\xCA\xFE\xBA\xBE"sv,     // Java classes
      "\x00"
      "asm"sv,  // WebAssembly
  };
  return std::any_of(kHeaders.begin(), kHeaders.end(),
                     [&](std::string_view header) { return bytes.starts_with(header); });
}

bool HasControlBytes(std::string_view bytes) {
  // Drops one 1A at most: "a\x1A\x1A" still has a control byte.
  if (bytes.ends_with('\x1A')) bytes.remove_suffix(1);
  // Uncast, byte C4 would be negative where char is signed, and so count as <= 0x08.
  return std::any_of(bytes.begin(), bytes.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x08 || (byte >= 0x0E && byte <= 0x1A) || (byte >= 0x1C && byte <= 0x1F) ||
           byte == 0x7F;
  });
}

}  // namespace detection
