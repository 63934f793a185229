#include "detection/detect.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "code_pages/gb18030.h"
#include "code_pages/text_decoder.h"
#include "code_pages/unicode_forms.h"
#include "detection/binary_text.h"
#include "detection/text_model.h"

namespace detection {
namespace {

// How much less likely (in the natural logarithm) the second likeliest reading
// must be than the likeliest for the likeliest to be taken.
constexpr double kMargin = 6;
// How much less likely a UTF-8 reading must be than a legacy one for the
// legacy one to be taken: UTF-8 that holds a character beyond ASCII hardly ever
// happens by chance.
constexpr double kUtf8Margin = 6;
// The most a reading may cost a character beyond ASCII and still be text.
constexpr double kMostPerCharacter = 10.5;
// A reading is weighed on the start of the text up to its 256th byte beyond
// ASCII (85 to 128 characters): enough to tell most texts, the same bytes for
// every reading, and no more time on a long file. When that leaves any doubt,
// on the start up to its 4096th.
constexpr std::size_t kHighBytesFirst = 256;
constexpr std::size_t kHighBytesMost = 4096;
// How much less likely than the one told every other reading must be for a
// verdict on the short start to stand.
constexpr double kClearLead = 30;
// Below this cost a character beyond ASCII, the reading told is likely enough
// that no encoding beyond the candidates is weighed against it.
constexpr double kRivalsAbove = 8;
// The encodings a text is also read in when they are not candidates.
constexpr Encoding kRivals[] = {Encoding::kUtf8,  Encoding::kCp936, Encoding::kGb18030,
                                Encoding::kCp950, Encoding::kCp932, Encoding::kCp949};

bool IsUtf16(Encoding encoding) {
  return encoding == Encoding::kUtf16Le || encoding == Encoding::kUtf16Be;
}

struct Reading {
  std::vector<Encoding> encodings;  // the candidates that read the bytes this way
  std::u16string units;
  TextCost cost;
  double ranked = 0;  // the cost it is ranked by
};

enum class Read { kText, kInvalid, kControls };

// The length of text's start up to its high-th byte beyond ASCII.
std::size_t WeighedLength(std::string_view text, std::size_t high) {
  std::size_t seen = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    seen += static_cast<unsigned char>(text[at]) >= 0x80;
    if (seen == high) return at + 1;
  }
  return text.size();
}

// The cost of what encoding reads of text's start, weighed (units: all of
// text read).
TextCost Weighed(Encoding encoding, std::string_view text, std::size_t weighed,
                 const std::u16string& units) {
  if (weighed == text.size()) return CostOf(units);
  std::u16string start(weighed + 1, u'\0');
  start.resize(
      code_pages::DecodeText(encoding, text.substr(0, weighed), false, start.data()).written);
  return CostOf(start);
}

// What encoding reads text as: kInvalid when it meets bytes it does not map,
// kControls when it gives characters text does not hold.
Read ReadAs(Encoding encoding, std::string_view text, bool whole, std::u16string& units) {
  // UTF-8 is told invalid before it is read.
  if (encoding == Encoding::kUtf8 &&
      code_pages::ValidUtf8Length(text) + (whole ? 0 : 3) < text.size()) {
    return Read::kInvalid;
  }
  // Written over without being cleared first: a unit a byte at most.
  if (units.size() < text.size() + 1) units.resize(text.size() + 1);
  const code_pages::Decoded decoded = code_pages::DecodeText(encoding, text, whole, units.data());
  units.resize(decoded.written);
  if (decoded.replaced != 0) return Read::kInvalid;
  if (!whole && text.size() - decoded.read > 3) return Read::kInvalid;
  // C1 controls and U+FFFD; and in UTF-16, C0 controls but tab, line feed,
  // line tab, form feed, carriage return, SUB and ESC (elsewhere the bytes
  // were found free of them).
  const bool controls =
      std::any_of(units.begin(), units.end(),
                  [](char16_t unit) {
                    return static_cast<char16_t>(unit - 0x7F) <= 0x9F - 0x7F || unit == 0xFFFD;
                  }) ||
      (IsUtf16(encoding) && std::any_of(units.begin(), units.end(), [](char16_t unit) {
         constexpr std::uint32_t kTextControls = 0x0C003E00;
         return unit < 0x20 && ((kTextControls >> unit) & 1) == 0;
       }));
  return controls ? Read::kControls : Read::kText;
}

Verdict Told(const Reading& reading, bool by_mark = false) {
  Verdict verdict;
  verdict.encoding = reading.encodings.front();
  verdict.same_text = reading.encodings;
  verdict.by_mark = by_mark;
  return verdict;
}

Verdict Doubted(Doubt doubt, std::vector<Encoding> between = {}) {
  Verdict verdict;
  verdict.doubt = doubt;
  verdict.between = std::move(between);
  return verdict;
}

// A mark says the form, when what follows it is text in that form.
Verdict ByMark(std::string_view text, bool whole) {
  const Encoding encoding = text.starts_with("\xEF\xBB\xBF") ? Encoding::kUtf8
                            : text.starts_with("\xFF\xFE")   ? Encoding::kUtf16Le
                                                             : Encoding::kUtf16Be;
  std::u16string units;
  const Read read =
      ReadAs(encoding, text.substr(encoding == Encoding::kUtf8 ? 3 : 2), whole, units);
  if (read != Read::kText)
    return Doubted(read == Read::kInvalid ? Doubt::kNoReading : Doubt::kBinary);
  Verdict verdict;
  verdict.by_mark = true;
  verdict.encoding = encoding;
  verdict.same_text = {encoding};
  return verdict;
}

// The verdict among the candidates' readings, and the reading told (none when
// the verdict is a doubt).
Verdict Choose(const std::vector<Reading>& all, const Reading*& told) {
  told = nullptr;
  std::vector<const Reading*> readings;
  for (const Reading& reading : all) readings.push_back(&reading);
  // UTF-8 that reads as text likelier than every legacy reading is UTF-8; a
  // legacy reading likelier by the margin is taken instead, and one likelier by
  // less leaves it uncertain.
  if (const auto utf8 = std::find_if(
          readings.begin(), readings.end(),
          [](const Reading* reading) { return reading->encodings.front() == Encoding::kUtf8; });
      utf8 != readings.end()) {
    const Reading& unicode = **utf8;
    const auto near = [&](double margin) {
      return std::find_if(readings.begin(), readings.end(), [&](const Reading* other) {
        return other != &unicode && other->ranked + margin <= unicode.ranked &&
               other->cost.PerCharacter() <= kMostPerCharacter;
      });
    };
    if (near(kUtf8Margin) == readings.end()) {
      if (const auto close = near(0); close != readings.end()) {
        return Doubted(Doubt::kTie, {Encoding::kUtf8, (*close)->encodings.front()});
      }
      told = &unicode;
      return Told(unicode);
    }
    readings.erase(utf8);
  }
  std::stable_sort(readings.begin(), readings.end(),
                   [](const Reading* a, const Reading* b) { return a->ranked < b->ranked; });
  const Reading& best = *readings.front();
  if (best.cost.PerCharacter() > kMostPerCharacter) {
    return Doubted(Doubt::kImplausible, {best.encodings.front()});
  }
  if (readings.size() > 1 && readings[1]->ranked < best.ranked + kMargin) {
    return Doubted(Doubt::kTie, {best.encodings.front(), readings[1]->encodings.front()});
  }
  told = &best;
  return Told(best);
}

// A verdict past doubt: every other reading far less likely, and the one told
// likely enough that no other encoding is weighed against it.
bool Clear(const std::vector<Reading>& readings, const Reading* told) {
  return told != nullptr && told->cost.PerCharacter() < kRivalsAbove &&
         std::all_of(readings.begin(), readings.end(), [&](const Reading& other) {
           return &other == told || other.ranked >= told->ranked + kClearLead;
         });
}

}  // namespace

std::span<const Encoding> DefaultCandidates() {
  static constexpr Encoding kDefault[] = {Encoding::kUtf8, Encoding::kCp936, Encoding::kGb18030,
                                          Encoding::kCp950};
  return kDefault;
}

Verdict Detect(std::string_view text, bool whole, std::span<const Encoding> candidates) {
  if (text.starts_with("\xEF\xBB\xBF") || text.starts_with("\xFF\xFE") ||
      text.starts_with("\xFE\xFF")) {
    return ByMark(text, whole);
  }
  if (HasBinaryHeader(text)) return Doubted(Doubt::kBinary);
  // NUL bytes and control characters are text only in UTF-16, if at all.
  const bool binary = HasControlBytes(text);
  const bool any_utf16 = std::any_of(candidates.begin(), candidates.end(), IsUtf16);
  if (binary && !any_utf16) return Doubted(Doubt::kBinary);

  std::vector<Reading> readings;
  std::u16string units;
  for (const Encoding encoding : candidates) {
    if (binary && !IsUtf16(encoding)) continue;
    // GB18030 reads most of what code page 936 reads as it does.
    if (const auto cp936 = std::find_if(
            readings.begin(), readings.end(),
            [](const Reading& reading) { return reading.encodings.front() == Encoding::kCp936; });
        encoding == Encoding::kGb18030 && cp936 != readings.end() &&
        code_pages::ReadsAsCodePage936(cp936->units)) {
      cp936->encodings.push_back(encoding);
      continue;
    }
    if (ReadAs(encoding, text, whole, units) != Read::kText) continue;
    const auto same = std::find_if(readings.begin(), readings.end(),
                                   [&](const Reading& reading) { return reading.units == units; });
    if (same != readings.end()) {
      if (std::find(same->encodings.begin(), same->encodings.end(), encoding) ==
          same->encodings.end()) {
        same->encodings.push_back(encoding);
      }
      continue;
    }
    readings.push_back({{encoding}, units, {}, 0});
  }
  if (readings.empty()) return Doubted(binary ? Doubt::kBinary : Doubt::kNoReading);

  // Weighed on a short start first, and on a longer one when that leaves any doubt.
  Verdict verdict;
  const Reading* told = nullptr;
  std::size_t weighed = 0;
  for (const std::size_t high : {kHighBytesFirst, kHighBytesMost}) {
    weighed = WeighedLength(text, high);
    for (Reading& reading : readings) {
      reading.cost = Weighed(reading.encodings.front(), text, weighed, reading.units);
      reading.ranked = reading.cost.Lowest();
    }
    verdict = Choose(readings, told);
    if (weighed == text.size() || Clear(readings, told)) break;
  }
  if (told == nullptr || told->cost.PerCharacter() < kRivalsAbove) return verdict;
  // An encoding that is not a candidate, whose reading is likelier by the
  // margin: the text is in neither, or in that one (Korean in EUC-KR reads as
  // common hanzi in GBK).
  for (const Encoding rival : kRivals) {
    if (std::find(candidates.begin(), candidates.end(), rival) != candidates.end()) continue;
    if (ReadAs(rival, text, whole, units) != Read::kText) continue;
    const TextCost cost = Weighed(rival, text, weighed, units);
    if (cost.Lowest() + kMargin <= told->ranked && cost.PerCharacter() <= kMostPerCharacter) {
      return Doubted(Doubt::kTie, {verdict.encoding, rival});
    }
  }
  return verdict;
}

}  // namespace detection
