// Every encoding's decoder (code_pages/text_decoder.h) on arbitrary bytes: it
// writes no more units than the text has bytes (AddressSanitizer stops a write
// past a buffer of exactly that size), a text split into two blocks at any
// offset decodes as the whole text does, GB18030's fast decoder gives what its
// plain one gives, and the units written as UTF-8 read back the same.

#include <sanitizer/asan_interface.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "code_pages/gb18030.h"
#include "code_pages/text_decoder.h"
#include "code_pages/unicode_forms.h"

namespace {

using code_pages::Encoding;

void Check(bool ok, const char* what, Encoding encoding, std::size_t size) {
  if (ok) return;
  std::fprintf(stderr, "%s: %s (input of %zu bytes)\n",
               std::string(code_pages::NameOf(encoding)).c_str(), what, size);
  std::abort();
}

// Exactly count units, with nothing after them that may be written.
std::unique_ptr<char16_t[]> Units(std::size_t count) {
  auto units = std::make_unique<char16_t[]>(count + 8);
  ASAN_POISON_MEMORY_REGION(units.get() + count, 8 * sizeof(char16_t));
  return units;
}

std::u16string Decode(Encoding encoding, std::string_view text, bool last, std::size_t& read,
                      std::size_t& replaced) {
  const auto units = Units(text.size());
  const code_pages::Decoded decoded = code_pages::DecodeText(encoding, text, last, units.get());
  read = decoded.read;
  replaced = decoded.replaced;
  std::u16string out(units.get(), decoded.written);
  ASAN_UNPOISON_MEMORY_REGION(units.get() + text.size(), 8 * sizeof(char16_t));
  return out;
}

void CheckEncoding(Encoding encoding, std::string_view text, std::size_t split) {
  std::size_t read, replaced;
  const std::u16string whole = Decode(encoding, text, true, read, replaced);
  Check(read == text.size(), "the last block is not read to its end", encoding, text.size());
  std::size_t first_read, first_replaced, rest_read, rest_replaced;
  std::u16string split_units =
      Decode(encoding, text.substr(0, split), false, first_read, first_replaced);
  Check(split - first_read <= 3, "more than a character held back", encoding, text.size());
  split_units += Decode(encoding, text.substr(first_read), true, rest_read, rest_replaced);
  Check(split_units == whole, "a split text decodes otherwise", encoding, text.size());
  Check(first_replaced + rest_replaced == replaced, "a split text counts otherwise", encoding,
        text.size());

  std::string utf8(whole.size() * 3 + 1, '\0');
  utf8.resize(code_pages::EncodeUtf8(whole.data(), whole.size(), utf8.data()));
  std::u16string back(utf8.size(), u'\0');
  back.resize(code_pages::DecodeUtf8(utf8, true, back.data()).written);
  Check(back == whole, "UTF-8 does not read back", encoding, text.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::size_t split = size == 0 ? 0 : data[0] % (size + 1);
  for (const Encoding encoding :
       {Encoding::kCp936, Encoding::kGb18030, Encoding::kCp950, Encoding::kCp932, Encoding::kCp949,
        Encoding::kUtf8, Encoding::kUtf16Le, Encoding::kUtf16Be}) {
    CheckEncoding(encoding, text, split);
  }
  for (const bool last : {false, true}) {
    std::u16string fast(size, u'\0'), plain(size, u'\0');
    const auto a = code_pages::DecodeGb18030(text, last, fast.data());
    const auto b = code_pages::DecodeGb18030Scalar(text, last, plain.data());
    Check(a == b && fast.substr(0, a.written) == plain.substr(0, b.written),
          "the fast GB18030 decoder differs from the plain one", Encoding::kGb18030, size);
  }
  return 0;
}
