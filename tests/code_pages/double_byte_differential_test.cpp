// The fast decoding kernels of every double-byte code page against the plain
// reference decoder DecodeScalar, on random texts of every length from 0 to 300
// bytes at every alignment from 0 to 63 (every fifth for the code pages other
// than 936, which share its skeleton), in count mode and in fill mode, with
// capacities that cut the text anywhere.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "code_pages/double_byte.h"
#include "code_pages/double_byte_kernels.h"
#include "code_pages/double_byte_table.h"
#include "support/first_difference.h"
#include "support/reference_units.h"

namespace {

using code_pages::DecodeProgress;
using code_pages::DoubleByteCodePage;
namespace kernels = code_pages::kernels;

constexpr std::size_t kMaxLength = 300;
constexpr std::size_t kAlignments = 64;
constexpr char16_t kGuard = 0xDEAD;  // no byte decodes to it
constexpr std::size_t kGuardUnits = 80;

struct Fill {
  std::string name;
  std::function<DecodeProgress(std::string_view, char16_t*, std::size_t)> run;
};
struct Count {
  std::string name;
  std::function<std::size_t(std::string_view)> run;
};

const unsigned char* Bytes(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

// The public entry points, and every kernel that this CPU runs.
std::vector<Fill> Fills(DoubleByteCodePage code_page) {
  std::vector<Fill> fills = {
      {"Decode",
       [=](std::string_view t, char16_t* out, std::size_t capacity) {
         // Decode does not say how far it read; the test takes it from DecodeSome.
         const std::size_t written = code_pages::Decode(code_page, t, out, capacity);
         return DecodeProgress{code_pages::DecodeSome(code_page, t, out, capacity).read, written};
       }},
      {"DecodeSome",
       [=](std::string_view t, char16_t* out, std::size_t capacity) {
         return code_pages::DecodeSome(code_page, t, out, capacity);
       }},
  };
  for (const kernels::Kernel& kernel : kernels::Supported(code_page)) {
    fills.push_back({std::string(kernel.name) + " fill",
                     [fill = kernel.fill](std::string_view t, char16_t* out, std::size_t capacity) {
                       return fill(Bytes(t), t.size(), out, capacity);
                     }});
  }
  return fills;
}

std::vector<Count> Counts(DoubleByteCodePage code_page) {
  std::vector<Count> counts = {
      {"Decode", [=](std::string_view t) { return code_pages::Decode(code_page, t, nullptr, 0); }}};
  std::vector<kernels::CountKernel> seen;
  for (const kernels::Kernel& kernel : kernels::Supported(code_page)) {
    if (std::find(seen.begin(), seen.end(), kernel.count) != seen.end()) continue;
    seen.push_back(kernel.count);
    counts.push_back(
        {std::string(kernel.name) + " count",
         [count = kernel.count](std::string_view t) { return count(Bytes(t), t.size()); }});
  }
  return counts;
}

// Kinds of random text, each stressing other paths: pairs crossing 16- and
// 64-byte boundaries, runs of lead bytes of either parity, lead bytes before 00,
// invalid trail bytes, and whole blocks of ASCII.
enum class Mix { kUniform, kMostlyAscii, kRareNonAscii, kMostlyLeads, kLeadsAndZeros, kEdgeBytes };
constexpr std::array kMixes = {Mix::kUniform,     Mix::kMostlyAscii,   Mix::kRareNonAscii,
                               Mix::kMostlyLeads, Mix::kLeadsAndZeros, Mix::kEdgeBytes};

std::string RandomText(Mix mix, std::size_t length, std::mt19937& random) {
  static constexpr unsigned char kEdge[] = {0x00, 0x01, 0x3F, 0x40, 0x7E, 0x7F, 0x80,
                                            0x81, 0xA1, 0xC4, 0xFE, 0xFF, 'a'};
  auto any = [&] { return static_cast<char>(random() & 0xFF); };
  auto ascii = [&] { return static_cast<char>(0x20 + random() % 0x5F); };
  auto lead = [&] { return static_cast<char>(0x81 + random() % 0x7E); };
  std::string text(length, '\0');
  for (char& c : text) {
    const unsigned roll = random() % 100;
    switch (mix) {
      case Mix::kUniform:
        c = any();
        break;
      case Mix::kMostlyAscii:
        c = roll < 90 ? ascii() : any();
        break;
      case Mix::kRareNonAscii:
        c = roll < 1 ? lead() : (roll < 2 ? any() : ascii());
        break;
      case Mix::kMostlyLeads:
        c = roll < 80 ? lead() : any();
        break;
      case Mix::kLeadsAndZeros:
        c = roll < 50 ? lead() : (roll < 80 ? '\0' : any());
        break;
      case Mix::kEdgeBytes:
        c = static_cast<char>(kEdge[random() % sizeof kEdge]);
        break;
    }
  }
  return text;
}

// Memory that ends where a page with no access begins: a kernel that reads past
// the end of its text or writes past its capacity faults at once.
class GuardedPages {
 public:
  explicit GuardedPages(std::size_t bytes) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    size_ = (bytes + page - 1) / page * page + page;
    void* map = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) std::abort();
    begin_ = static_cast<char*>(map);
    end_ = begin_ + size_ - page;
    if (::mprotect(end_, page, PROT_NONE) != 0) std::abort();
  }
  GuardedPages(const GuardedPages&) = delete;
  GuardedPages& operator=(const GuardedPages&) = delete;
  ~GuardedPages() { ::munmap(begin_, size_); }
  char* end() const { return end_; }

 private:
  char* begin_;
  char* end_;
  std::size_t size_;
};

// Runs fill with the given capacity into an output that ends at a guarded page,
// after guard units, and checks it against the reference: the units, how far it
// read, and that it wrote nothing before the output or past its units.
void CheckFill(const Fill& fill, std::string_view text, test::ExpectedUnits& expected,
               std::size_t capacity) {
  static GuardedPages pages((kGuardUnits + 2 * kMaxLength) * sizeof(char16_t));
  char16_t* const end = reinterpret_cast<char16_t*>(pages.end());
  char16_t* const out = end - capacity;
  std::fill(out - kGuardUnits, end, kGuard);
  const DecodeProgress got = fill.run(text, out, capacity);
  const std::size_t written = std::min(capacity, expected.units().size());
  ASSERT_EQ(got.written, written) << fill.name << " capacity " << capacity;
  ASSERT_PRED_FORMAT2(test::SameSequence, std::u16string_view(out, written),
                      std::u16string_view(expected.units()).substr(0, written))
      << fill.name << " capacity " << capacity;
  ASSERT_TRUE(expected.TakeBytes(written, got.read))
      << fill.name << " capacity " << capacity << " read " << got.read;
  ASSERT_EQ(std::u16string_view(out - kGuardUnits, kGuardUnits),
            std::u16string(kGuardUnits, kGuard))
      << fill.name << " wrote before its output";
  ASSERT_EQ(std::u16string_view(out + written, capacity - written),
            std::u16string(capacity - written, kGuard))
      << fill.name << " wrote past the units it returned";
}

// Checks every kernel on text in count mode, and in fill mode with capacities
// that are more than enough, just enough, and short of it.
void CheckAll(DoubleByteCodePage code_page, const std::vector<Count>& counts,
              const std::vector<Fill>& fills, std::string_view text, std::mt19937& random) {
  test::ExpectedUnits expected(text, code_page);
  const std::size_t n = expected.units().size();
  for (const auto& count : counts) ASSERT_EQ(count.run(text), n) << count.name;
  const std::size_t capacities[] = {n + 70, n + 1, n, n - (n > 0), 1 + random() % (n + 1), 1};
  for (const auto& fill : fills) {
    for (const std::size_t capacity : capacities) {
      if (capacity != 0) CheckFill(fill, text, expected, capacity);
    }
  }
}

class Differential : public ::testing::TestWithParam<DoubleByteCodePage> {};

// Each text twice: starting at the alignment, and ending where a guarded page
// begins.
TEST_P(Differential, EveryLengthAndAlignment) {
  const DoubleByteCodePage code_page = GetParam();
  const auto fills = Fills(code_page);
  const auto counts = Counts(code_page);
  const std::size_t stride = code_page == DoubleByteCodePage::k936 ? 1 : 5;
  std::mt19937 random(20250936);
  alignas(64) static char storage[kAlignments + kMaxLength];
  static GuardedPages guarded(kMaxLength);
  for (const Mix mix : kMixes) {
    for (std::size_t length = 0; length <= kMaxLength; ++length) {
      for (std::size_t alignment = 0; alignment < kAlignments; alignment += stride) {
        SCOPED_TRACE(::testing::Message() << "mix " << static_cast<int>(mix) << " length " << length
                                          << " alignment " << alignment);
        const std::string text = RandomText(mix, length, random);
        std::copy(text.begin(), text.end(), storage + alignment);
        CheckAll(code_page, counts, fills, std::string_view(storage + alignment, length), random);
        std::copy(text.begin(), text.end(), guarded.end() - length);
        CheckAll(code_page, counts, fills, std::string_view(guarded.end() - length, length),
                 random);
      }
    }
  }
}

// A lead byte as a 64-byte block ends, before 00, an ASCII byte or another lead
// byte, with whole blocks of ASCII after it: where a kernel's carry from one
// block into the next must hold, or not, for the byte that follows.
TEST_P(Differential, LeadBytesAtTheEdgesOfBlocks) {
  const auto fills = Fills(GetParam());
  const auto counts = Counts(GetParam());
  std::mt19937 random(64);
  for (const std::size_t at :
       {std::size_t{62}, std::size_t{63}, std::size_t{64}, std::size_t{127}}) {
    for (const char after : {'\0', 'a', '\x81', '\x40'}) {
      for (const std::size_t leads : {std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
        std::string text(300, 'x');
        for (std::size_t n = 0; n < leads; ++n) text[at + 1 - leads + n] = '\x81';
        text[at + 1] = after;
        SCOPED_TRACE(::testing::Message() << "lead at " << at << " before " << int(after) << ", "
                                          << leads << " in a row");
        CheckAll(GetParam(), counts, fills, text, random);
      }
    }
  }
}

TEST_P(Differential, EveryCapacity) {
  const auto fills = Fills(GetParam());
  std::mt19937 random(936);
  for (const Mix mix : kMixes) {
    const std::string text = RandomText(mix, 260, random);
    test::ExpectedUnits expected(text, GetParam());
    for (std::size_t capacity = 1; capacity <= expected.units().size() + 1; ++capacity) {
      for (const auto& fill : fills) CheckFill(fill, text, expected, capacity);
    }
  }
}

// Long texts: many blocks, each kind of text, split into pieces with DecodeSome the
// way the file conversion does it, each piece ending at a guarded page.
TEST_P(Differential, LongTextsInPieces) {
  const auto fills = Fills(GetParam());
  const auto counts = Counts(GetParam());
  std::mt19937 random(1936);
  GuardedPages pages(65536 * sizeof(char16_t));
  char16_t* const end = reinterpret_cast<char16_t*>(pages.end());
  for (const Mix mix : kMixes) {
    const std::string text = RandomText(mix, 1 << 18, random);
    const std::u16string expected = test::ReferenceUnits(text, GetParam());
    for (const auto& count : counts) EXPECT_EQ(count.run(text), expected.size()) << count.name;
    for (const auto& fill : fills) {
      for (const std::size_t piece : {std::size_t{1000}, std::size_t{4093}, std::size_t{65536}}) {
        std::u16string decoded;
        char16_t* const block = end - piece;
        std::string_view rest = text;
        while (!rest.empty()) {
          const DecodeProgress got = fill.run(rest, block, piece);
          ASSERT_GT(got.read, 0u);
          decoded.append(block, got.written);
          rest.remove_prefix(got.read);
        }
        EXPECT_PRED_FORMAT2(test::SameSequence, decoded, expected)
            << fill.name << " pieces of " << piece;
      }
    }
  }
}

// Where a text can be cut before more of it comes: at a unit, leaving out only a
// lead byte at the end that the next byte may pair with ("A" here, which ends a
// pair in every code page), after runs of lead bytes of every length, which
// only their parity pairs up.
TEST_P(Differential, DecodableEndsAtAUnit) {
  const DoubleByteCodePage code_page = GetParam();
  const auto units_of = [&](std::string_view part) {
    std::u16string units(part.size(), u'\0');
    units.resize(code_pages::DecodeScalar(code_page, part, units.data(), units.size()));
    return units;
  };
  std::mt19937 random(4096);
  for (const Mix mix : kMixes) {
    for (std::size_t length = 0; length <= 80; ++length) {
      for (std::size_t leads = 0; leads <= 40; leads += 1 + length % 3) {
        std::string text = RandomText(mix, length, random);
        for (std::size_t n = 0; n < leads; ++n) text += static_cast<char>(0x81 + random() % 0x7E);
        const std::size_t ready = code_pages::Decodable(code_page, text);
        SCOPED_TRACE(::testing::Message() << "mix " << static_cast<int>(mix) << " length "
                                          << text.size() << " ready " << ready);
        ASSERT_TRUE(ready == text.size() || ready + 1 == text.size());
        const std::string_view whole = text;
        EXPECT_EQ(
            units_of(whole.substr(0, ready)) + units_of(std::string(whole.substr(ready)) + "A"),
            units_of(text + "A"));
      }
    }
  }
}

std::string CodePageName(const ::testing::TestParamInfo<DoubleByteCodePage>& info) {
  constexpr const char* kNames[] = {"Cp932", "Cp936", "Cp949", "Cp950", "Gb18030Pairs"};
  return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(CodePages, Differential,
                         ::testing::Values(DoubleByteCodePage::k932, DoubleByteCodePage::k936,
                                           DoubleByteCodePage::k949, DoubleByteCodePage::k950,
                                           DoubleByteCodePage::kGb18030),
                         CodePageName);

// The count told from the decoded units, against the count from the bytes,
// for every code page: texts that hold "?" (after a lead byte too), the pair
// that maps to the default unit and replaced units, near the ends of blocks and
// of the text; the units end where a page with no access begins, so that
// reading past them faults.
TEST(DoubleByteDifferential, ReplacedUnitsFromTheUnitsAsTheCountSays) {
  std::mt19937 random(4242);
  static GuardedPages pages(2 * kMaxLength * sizeof(char16_t));
  for (const DoubleByteCodePage code_page : {DoubleByteCodePage::k932, DoubleByteCodePage::k936,
                                             DoubleByteCodePage::k949, DoubleByteCodePage::k950}) {
    int answers[2] = {};  // texts without a replaced unit, and with one
    for (const Mix mix : kMixes) {
      for (std::size_t length = 0; length <= kMaxLength; ++length) {
        for (int round = 0; round < 4; ++round) {
          std::string text = RandomText(mix, length, random);
          for (std::size_t at = 0; at + 1 < text.size(); ++at) {
            const unsigned roll = random() % 64;
            if (roll == 0) text[at] = '?';
            if (roll == 1) text.replace(at, 2, "\x81\x45");  // U+30FB in code page 932
            if (roll == 2) text.replace(at, 2, "\xB0?");     // a lead byte, or a second byte
          }
          // Mostly text without a replaced unit, so that both answers are tried.
          if (round % 2 == 0) {
            for (std::size_t at = 0; at < text.size(); ++at) {
              if (static_cast<unsigned char>(text[at]) < 0x20) text[at] = 'a';
            }
            if (code_pages::CountReplaced(code_page, text).units > 0 && round == 0) {
              for (char& c : text) c = static_cast<unsigned char>(c) >= 0x80 ? '?' : c;
            }
          }
          auto* units = reinterpret_cast<char16_t*>(pages.end()) - text.size();
          const std::size_t written = code_pages::Decode(code_page, text, units, text.size());
          char16_t* const at_end = reinterpret_cast<char16_t*>(pages.end()) - written;
          std::memmove(at_end, units, written * sizeof(char16_t));
          const std::size_t counted = code_pages::CountReplaced(code_page, text).units;
          ++answers[counted > 0];
          ASSERT_EQ(code_pages::ReplacedUnits(code_page, text, {at_end, written}), counted)
              << "code page " << static_cast<int>(code_page) << " mix " << static_cast<int>(mix)
              << " length " << length;
        }
      }
    }
    EXPECT_GT(answers[0], 1000);
    EXPECT_GT(answers[1], 1000);
  }
}

TEST(CodePage936Differential, NoCapacityOrNoOutput) {
  char16_t out[4] = {kGuard, kGuard, kGuard, kGuard};
  EXPECT_EQ(code_pages::Decode(DoubleByteCodePage::k936, "ab", nullptr, 5), 0u);
  EXPECT_EQ(code_pages::DecodeSome(DoubleByteCodePage::k936, "ab", nullptr, 5),
            (DecodeProgress{0, 0}));
  EXPECT_EQ(code_pages::DecodeSome(DoubleByteCodePage::k936, "ab", out, 0), (DecodeProgress{0, 0}));
  EXPECT_EQ(code_pages::DecodeSome(DoubleByteCodePage::k936, "", out, 4), (DecodeProgress{0, 0}));
  EXPECT_EQ(std::u16string_view(out, 4), std::u16string(4, kGuard));
}

}  // namespace
