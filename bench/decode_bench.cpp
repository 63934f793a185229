// Code page 936 decoding speed on the same 64 MiB buffers, read off one run: each
// kernel this CPU runs (fill and count mode), AnsiToWide and DecodeSome through
// 1 MiB blocks as the program uses them (the kernel QUILLMERE_CP936_KERNEL
// chooses, by default the fastest), glibc iconv and ICU's windows-936-2000, and a
// plain SSE2 widening of every byte to 16 bits, the limit for ASCII. Figures are
// bytes of input per second.

#include <benchmark/benchmark.h>
#include <emmintrin.h>
#include <iconv.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "code_pages/code_page_936.h"
#include "code_pages/double_byte_kernels.h"
#include "convert/convert_file.h"
#include "sample_text.h"

namespace {

// At this size one unit per byte of output takes 128 MiB.
constexpr std::size_t kSize = 64 << 20;
// 524288 units of two bytes each, so ASCII text, one unit per byte, needs at least 128 blocks for
// each pass over the 64 MiB.
constexpr std::size_t kBlockUnits = (1 << 20) / sizeof(char16_t);  // the conversion's block

using bench::Sample;
namespace kernels = code_pages::kernels;

// The benchmark's argument is a Sample cast to an integer by AllSamples. Callers fetch the text
// before their timed loop, so building it on first use is not measured.
const std::string& Text(const benchmark::State& state) {
  return bench::SampleText(static_cast<Sample>(state.range(0)), kSize);
}

// Belongs after the timed loop, when iterations() holds the final count. The rate counts input
// bytes, not units written, so that all the decoders compare directly.
void Label(benchmark::State& state, const std::string& text) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.SetLabel(bench::SampleName(static_cast<Sample>(state.range(0))));
}

const unsigned char* Bytes(const std::string& text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

void Fill(benchmark::State& state, kernels::FillKernel fill) {
  const std::string& text = Text(state);
  // A unit per input byte is the most that can come out, since a double-byte character takes two
  // bytes for its one unit. The vector also zeroes its memory here, which keeps first-touch page
  // faults out of the timing.
  std::vector<char16_t> out(text.size());
  for (auto _ : state) {
    benchmark::DoNotOptimize(fill(Bytes(text), text.size(), out.data(), out.size()));
    // Makes the compiler treat the stored units as read, so that it cannot drop the stores.
    benchmark::ClobberMemory();
  }
  Label(state, text);
}

void Count(benchmark::State& state, kernels::CountKernel count) {
  const std::string& text = Text(state);
  for (auto _ : state) benchmark::DoNotOptimize(count(Bytes(text), text.size()));
  Label(state, text);
}

void AnsiToWideFill(benchmark::State& state) {
  const std::string& text = Text(state);
  // A null buffer of size 0 asks only for the number of units, so this run has exactly the room it
  // needs, unlike Fill with its unit per byte.
  std::vector<char16_t> out(AnsiToWide(text, nullptr, 0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(AnsiToWide(text, out.data(), out.size()));
    benchmark::ClobberMemory();
  }
  Label(state, text);
}

void AnsiToWideCount(benchmark::State& state) {
  const std::string& text = Text(state);
  for (auto _ : state) benchmark::DoNotOptimize(AnsiToWide(text, nullptr, 0));
  Label(state, text);
}

// The file conversion's loop: the text decoded into one reused 1 MiB block.
void DecodeSomeBlocks(benchmark::State& state) {
  const std::string& text = Text(state);
  std::vector<char16_t> block(kBlockUnits);
  for (auto _ : state) {
    std::string_view rest = text;
    while (!rest.empty()) {
      // Decoding stops when the block is full or the text runs out, and got.read says how much
      // input that took. The next round starts there and overwrites the block.
      const cp936::DecodeProgress got = cp936::DecodeSome(rest, block.data(), block.size());
      rest.remove_prefix(got.read);
      benchmark::ClobberMemory();
    }
  }
  Label(state, text);
}

void Iconv(benchmark::State& state) {
  const std::string& text = Text(state);
  // Two output bytes for each input byte cover the worst case, ASCII, where every byte becomes one
  // 16-bit unit.
  std::vector<char> out(text.size() * 2 + 16);
  iconv_t cd = iconv_open("UTF-16LE", "CP936");
  for (auto _ : state) {
    // iconv moves both pointers and lowers both counts as it converts, so they are set afresh for
    // each pass; otherwise the second pass would find no input left. The cast is there because
    // iconv takes a char** even though it does not write to the input.
    char* in = const_cast<char*>(text.data());
    std::size_t in_left = text.size();
    char* put = out.data();
    std::size_t out_left = out.size();
    // With null buffers iconv only returns the descriptor to its initial state.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    benchmark::DoNotOptimize(iconv(cd, &in, &in_left, &put, &out_left));
    benchmark::ClobberMemory();
  }
  iconv_close(cd);
  Label(state, text);
}

void Icu(benchmark::State& state) {
  const std::string& text = Text(state);
  // The extra units leave room for the terminating NUL that ucnv_toUChars adds when it fits.
  std::vector<UChar> out(text.size() + 16);
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open("windows-936-2000", &status);
  for (auto _ : state) {
    // ICU functions return at once when status already holds an error, so one left from an earlier
    // pass would turn the later ones into empty calls.
    status = U_ZERO_ERROR;
    ucnv_reset(converter);
    // The lengths are int32_t; 64 MiB is 67108864 and fits.
    benchmark::DoNotOptimize(ucnv_toUChars(converter, out.data(), static_cast<int32_t>(out.size()),
                                           text.data(), static_cast<int32_t>(text.size()),
                                           &status));
    benchmark::ClobberMemory();
  }
  ucnv_close(converter);
  Label(state, text);
}

// The limit for ASCII text: every byte widened to 16 bits with SSE2, nothing else.
void WidenSse2(benchmark::State& state) {
  const std::string& text = Text(state);
  std::vector<char16_t> out(text.size());
  for (auto _ : state) {
    const char* in = text.data();
    char16_t* put = out.data();
    const __m128i zero = _mm_setzero_si128();
    // kSize is a multiple of 16, so no tail is left over for this loop.
    for (std::size_t i = 0; i + 16 <= text.size(); i += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
      auto* to = reinterpret_cast<__m128i*>(put + i);
      // Interleaving with zero bytes puts each byte in the low half of a little-endian unit: 0x41
      // becomes 0x41 0x00, which is u'A'. The low eight bytes go to the first eight units, the
      // high eight to the next.
      _mm_storeu_si128(to, _mm_unpacklo_epi8(bytes, zero));
      _mm_storeu_si128(to + 1, _mm_unpackhi_epi8(bytes, zero));
    }
    benchmark::ClobberMemory();
  }
  Label(state, text);
}

// The integers given here are what Text and Label cast back to a Sample.
void AllSamples(benchmark::internal::Benchmark* b) {
  for (Sample s : {Sample::kAscii, Sample::kHalfChinese, Sample::kChinese}) {
    b->Arg(static_cast<int>(s));
  }
  b->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
  // Takes the library's own flags out of argv before anything is registered.
  benchmark::Initialize(&argc, argv);
  std::vector<kernels::CountKernel> counted;
  for (const kernels::Kernel& kernel : kernels::Supported(code_pages::DoubleByteCodePage::k936)) {
    const std::string name(kernel.name);
    benchmark::RegisterBenchmark(("Fill/" + name).c_str(), Fill, kernel.fill)->Apply(AllSamples);
    // Kernels without a count kernel of their own count with a plainer one's.
    if (std::find(counted.begin(), counted.end(), kernel.count) != counted.end()) continue;
    // Remembered by function pointer, so a count kernel shared by several entries is measured
    // once, under the name of the first.
    counted.push_back(kernel.count);
    benchmark::RegisterBenchmark(("Count/" + name).c_str(), Count, kernel.count)->Apply(AllSamples);
  }
  benchmark::RegisterBenchmark("AnsiToWideFill", AnsiToWideFill)->Apply(AllSamples);
  benchmark::RegisterBenchmark("AnsiToWideCount", AnsiToWideCount)->Apply(AllSamples);
  benchmark::RegisterBenchmark("DecodeSomeBlocks", DecodeSomeBlocks)->Apply(AllSamples);
  benchmark::RegisterBenchmark("Iconv", Iconv)->Apply(AllSamples);
  benchmark::RegisterBenchmark("Icu", Icu)->Apply(AllSamples);
  // Widening does the same work whatever the bytes are, so one sample is enough.
  benchmark::RegisterBenchmark("WidenSse2", WidenSse2)
      ->Arg(static_cast<int>(Sample::kAscii))
      ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
