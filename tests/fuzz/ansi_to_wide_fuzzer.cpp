// AnsiToWide, and every decoding kernel this CPU runs for every double-byte code
// page, on arbitrary bytes: count
// mode and fill mode agree, the output is exactly what the plain reference
// decoder gives, a kernel's fill stops at the start of a unit, and no capacity,
// however small, is written past. The output buffers are exactly as large as the
// capacity, with a poisoned guard area after them, so AddressSanitizer stops any
// write past the end; reads past the input hit libFuzzer's exact-size copy.

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "code_pages/code_page_936.h"
#include "code_pages/double_byte_kernels.h"
#include "convert/convert_file.h"
#include "support/reference_units.h"

namespace {

constexpr std::size_t kGuardUnits = 64;

void Check(bool ok, const char* what, std::size_t size, std::size_t capacity,
           std::string_view decoder = "AnsiToWide") {
  if (ok) return;
  std::fprintf(stderr, "%.*s: %s (input of %zu bytes, capacity %zu)\n",
               static_cast<int>(decoder.size()), decoder.data(), what, size, capacity);
  std::abort();
}

// A buffer of exactly capacity units followed by a poisoned guard area.
class GuardedBuffer {
 public:
  explicit GuardedBuffer(std::size_t capacity)
      : capacity_(capacity), units_(new char16_t[capacity + kGuardUnits]) {
    ASAN_POISON_MEMORY_REGION(units_.get() + capacity, kGuardUnits * sizeof(char16_t));
  }
  ~GuardedBuffer() {
    ASAN_UNPOISON_MEMORY_REGION(units_.get() + capacity_, kGuardUnits * sizeof(char16_t));
  }
  char16_t* get() { return units_.get(); }

 private:
  std::size_t capacity_;
  std::unique_ptr<char16_t[]> units_;
};

void CheckText(std::string_view text) {
  const std::size_t size = text.size();
  const std::size_t count = cp936::DecodeScalar(text, nullptr, 0);
  std::u16string expected(count, u'\0');
  Check(cp936::DecodeScalar(text, expected.data(), count) == count,
        "the reference's count and fill disagree", size, count);

  Check(AnsiToWide(text, nullptr, 0) == count, "count differs from the reference", size, 0);
  if (count == 0) return;

  {
    GuardedBuffer out(count);
    Check(AnsiToWide(text, out.get(), count) == count, "fill returns another count", size, count);
    Check(std::memcmp(out.get(), expected.data(), count * sizeof(char16_t)) == 0,
          "output differs from the reference", size, count);
  }

  // Too small a capacity: as many units as fit, the same as the reference gives.
  const std::size_t capacities[] = {1,  2,  3,  7,  8,  15, 16,        17,
                                    31, 32, 33, 63, 64, 65, count / 2, count - 1};
  for (const std::size_t capacity : capacities) {
    if (capacity == 0 || capacity >= count) continue;
    GuardedBuffer out(capacity);
    const std::size_t written = AnsiToWide(text, out.get(), capacity);
    Check(written <= capacity, "wrote more than the capacity", size, capacity);
    std::u16string reference(capacity, u'\0');
    Check(written == cp936::DecodeScalar(text, reference.data(), capacity),
          "a short fill returns another count than the reference", size, capacity);
    Check(std::memcmp(out.get(), reference.data(), written * sizeof(char16_t)) == 0,
          "a short fill differs from the reference", size, capacity);
  }
}

// One kernel, in count mode and in fill mode with the capacities above: the units
// the reference gives, and a stop at the start of a unit.
void CheckKernel(const code_pages::kernels::Kernel& kernel, std::string_view text,
                 test::ExpectedUnits& expected) {
  const std::size_t size = text.size();
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t count = expected.units().size();
  Check(kernel.count(in, size) == count, "count differs from the reference", size, 0, kernel.name);
  const std::size_t capacities[] = {1, 2, 3, 31, 32, 33, 64, 65, 127, 129, count / 2, count + 1};
  for (const std::size_t capacity : capacities) {
    if (capacity == 0 || capacity > count + 1) continue;
    GuardedBuffer out(capacity);
    const code_pages::DecodeProgress got = kernel.fill(in, size, out.get(), capacity);
    const std::size_t written = std::min(capacity, count);
    Check(got.written == written, "fill returns another count", size, capacity, kernel.name);
    Check(std::memcmp(out.get(), expected.units().data(), written * sizeof(char16_t)) == 0,
          "fill differs from the reference", size, capacity, kernel.name);
    Check(expected.TakeBytes(written, got.read), "fill does not stop where its units end", size,
          capacity, kernel.name);
  }
}

void CheckKernels(std::string_view text) {
  using code_pages::DoubleByteCodePage;
  for (const DoubleByteCodePage code_page :
       {DoubleByteCodePage::k932, DoubleByteCodePage::k936, DoubleByteCodePage::k949,
        DoubleByteCodePage::k950, DoubleByteCodePage::kGb18030}) {
    test::ExpectedUnits expected(text, code_page);
    for (const auto& kernel : code_pages::kernels::Supported(code_page)) {
      CheckKernel(kernel, text, expected);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckText(text);
  CheckKernels(text);
  // The same bytes one further on: another alignment, and a pair split at the start.
  if (size > 1) {
    CheckText(text.substr(1));
    CheckKernels(text.substr(1));
  }
  return 0;
}
