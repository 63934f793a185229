#include "convert/stream_conversion.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "code_pages/code_page_936.h"
#include "code_pages/code_page_936_rules.h"
#include "code_pages/text_decoder.h"
#include "code_pages/unicode_forms.h"
#include "convert/byte_order_mark.h"
#include "detection/detect.h"

namespace convert {
namespace {

using code_pages::Encoding;
using code_pages::OutputForm;

// A block is read at a time: small for a small file, at most 256 KiB (also for
// a pipe, whose length is not known), so that a conversion needs under a
// few megabytes and its observer is asked often.
constexpr std::size_t kSmallestBlock = std::size_t{16} << 10;
constexpr std::size_t kLargestBlock = std::size_t{256} << 10;

std::size_t BlockBytes(const StreamSource& source) {
  if (!source.regular) return kLargestBlock;
  return static_cast<std::size_t>(
      std::clamp<std::uint64_t>(source.length + 1, kSmallestBlock, kLargestBlock));
}

// The encoding a source is read in and the bytes of its mark: a UTF-8 or UTF-16
// source's mark says its form; a legacy code page has none.
struct SourceForm {
  Encoding encoding;
  std::size_t mark = 0;
};

SourceForm FormOf(Encoding from, std::string_view first) {
  if (!code_pages::IsUnicode(from)) return {from};
  if (first.starts_with(kUtf8Mark)) return {Encoding::kUtf8, kUtf8Mark.size()};
  if (first.starts_with(kUtf16LittleEndianMark)) return {Encoding::kUtf16Le, 2};
  if (first.starts_with(kUtf16BigEndianMark)) return {Encoding::kUtf16Be, 2};
  return {from};
}

// The units in the form's bytes, into output (3 bytes a unit at most).
std::size_t Encode(OutputForm to, const char16_t* units, std::size_t count, char* output) {
  switch (to) {
    case OutputForm::kUtf16Le:
      return code_pages::EncodeUtf16(units, count, false, output);
    case OutputForm::kUtf16Be:
      return code_pages::EncodeUtf16(units, count, true, output);
    case OutputForm::kUtf8:
    case OutputForm::kUtf8Bom:
      break;
  }
  return code_pages::EncodeUtf8(units, count, output);
}

// UTF-8 text into a UTF-8 form: what is valid is written as it is.
bool PassesThrough(Encoding from, OutputForm to) {
  return from == Encoding::kUtf8 && (to == OutputForm::kUtf8 || to == OutputForm::kUtf8Bom);
}

// The start of text (UTF-8) that can be written as it is: its whole valid
// characters, when nothing after them but a character the block's end cuts
// off; nothing when text holds bytes to replace.
std::size_t Unchanged(std::string_view text, bool last) {
  const std::size_t valid = code_pages::ValidUtf8Length(text);
  if (valid == text.size()) return valid;
  if (last || text.size() - valid > 3) return 0;
  char16_t rest[3];
  return code_pages::DecodeUtf8(text.substr(valid), false, rest).read == 0 ? valid : 0;
}

// UTF-16LE on a little-endian machine is the units' own bytes: written as they are.
bool WritesUnitsAsTheyAre(OutputForm to) {
  return to == OutputForm::kUtf16Le && std::endian::native == std::endian::little;
}

// The units of text before its first replaced unit, for a strict conversion
// that stops there: text is decoded a piece of 64 bytes at a time, and the
// piece that holds the replacement a byte at a time.
code_pages::Decoded CleanPrefix(Encoding encoding, std::string_view text, char16_t* units) {
  constexpr std::size_t kPiece = 64;
  char16_t scratch[kPiece];
  code_pages::Decoded clean;
  while (clean.read < text.size()) {
    const std::string_view piece = text.substr(clean.read, kPiece);
    const code_pages::Decoded whole = code_pages::DecodeText(encoding, piece, false, scratch);
    if (whole.replaced == 0 && whole.read > 0) {
      std::memcpy(units + clean.written, scratch, whole.written * sizeof(char16_t));
      clean.read += whole.read;
      clean.written += whole.written;
      continue;
    }
    code_pages::Decoded before;  // the longest clean start of the piece
    for (std::size_t length = 1; length <= piece.size(); ++length) {
      const code_pages::Decoded start =
          code_pages::DecodeText(encoding, piece.substr(0, length), false, scratch);
      if (start.replaced > 0) break;
      before = start;
    }
    code_pages::DecodeText(encoding, piece.substr(0, before.read), false, units + clean.written);
    clean.read += before.read;
    clean.written += before.written;
    break;
  }
  return clean;
}

// Bytes read into buffer, 0 at the end, -1 with errno on an error (EINTR when
// the observer said stop).
ssize_t ReadSome(int fd, char* buffer, std::size_t length, std::uint64_t done, std::uint64_t total,
                 Observer& observer) {
  for (;;) {
    const ssize_t got = ::read(fd, buffer, length);
    if (got >= 0 || errno != EINTR) return got;
    if (!observer.Continue(done, total)) {
      errno = EINTR;
      return -1;
    }
  }
}

Outcome Failed(Status status, Step step, int error) {
  Outcome outcome;
  outcome.status = status;
  outcome.step = step;
  outcome.error = error;
  return outcome;
}

}  // namespace

StreamSource StreamSourceOf(int fd) {
  struct stat status;
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return {fd, 0, false};
  const off_t at = ::lseek(fd, 0, SEEK_CUR);
  const off_t left = status.st_size - (at > 0 ? at : 0);
  return {fd, left > 0 ? static_cast<std::uint64_t>(left) : 0, true};
}

int WriteAll(int fd, const char* bytes, std::size_t length, Observer& observer) {
  while (length > 0) {
    const ssize_t put = ::write(fd, bytes, std::min<std::size_t>(length, std::size_t{1} << 30));
    if (put < 0 && errno == EINTR) {
      if (observer.Continue(0, 0)) continue;
      return EINTR;
    }
    if (put < 0) return errno;
    if (put == 0) return ENOSPC;
    bytes += put;
    length -= static_cast<std::size_t>(put);
  }
  return 0;
}

Outcome ConvertStream(const StreamSource& source, const Conversion& conversion,
                      const OpenOutput& open_output, Observer& observer) {
  const std::size_t block = BlockBytes(source);
  const bool as_they_are = WritesUnitsAsTheyAre(conversion.to);
  // A block, and the at most 3 bytes of a character the block before cut off.
  constexpr std::size_t kHeld = 3;
  const std::unique_ptr<char[]> bytes(new (std::nothrow) char[block + kHeld]);
  // A unit a byte at most, and the mark before the first.
  const std::unique_ptr<char16_t[]> units(new (std::nothrow) char16_t[block + kHeld + 1]);
  // The units' bytes in another form: 3 bytes a unit at most, the mark, and
  // EncodeUtf8's spare byte.
  const std::unique_ptr<char[]> encoded(
      as_they_are ? nullptr : new (std::nothrow) char[3 * (block + kHeld) + kUtf8Mark.size() + 1]);
  if (!bytes || !units || (!as_they_are && !encoded)) {
    return Failed(Status::kNoMemory, Step::kRead, ENOMEM);
  }
  const auto stopped_or_unreadable = [](int error) {
    return error == EINTR ? Failed(Status::kStopped, Step::kNone, 0)
                          : Failed(Status::kUnreadable, Step::kRead, error);
  };

  std::size_t have = 0;
  std::uint64_t done = 0;  // source bytes read
  bool end = false;
  // The first bytes decide whether anything is written at all, and a Unicode
  // source's form; or they tell the source's encoding.
  const bool detecting = !conversion.detect_among.empty();
  const std::size_t first_bytes = detecting ? std::min(block, kDetectionWindow)
                                  : code_pages::IsUnicode(conversion.from) ? kUtf8Mark.size()
                                                                           : 2;
  while (have < first_bytes && !end) {
    const ssize_t got =
        ReadSome(source.fd, bytes.get() + have, block - have, done, source.length, observer);
    if (got < 0) return stopped_or_unreadable(errno);
    end = got == 0;
    have += static_cast<std::size_t>(got);
    done += static_cast<std::uint64_t>(got);
  }
  const std::string_view first(bytes.get(), have);
  // Told among candidates: the encodings that read the first bytes as the same
  // text, for the rest of the source when the first does not read it.
  std::vector<Encoding> same_text;
  Encoding from = conversion.from;
  if (detecting) {
    // The window alone, though a read may have brought more.
    const detection::Verdict verdict =
        detection::Detect(first.substr(0, kDetectionWindow), end && have <= kDetectionWindow,
                          conversion.detect_among);
    if (!verdict.Told()) {
      Outcome uncertain = Failed(Status::kUncertain, Step::kRead, 0);
      uncertain.doubt = verdict.doubt;
      uncertain.between = verdict.between;
      return uncertain;
    }
    from = verdict.encoding;
    same_text = verdict.same_text;
  } else if (!code_pages::IsUnicode(from) && StartsWithUtf16Mark(first)) {
    return Failed(Status::kAlreadyUnicode, Step::kNone, 0);
  }
  SourceForm form = FormOf(from, first);
  std::memmove(bytes.get(), bytes.get() + form.mark, have - form.mark);
  have -= form.mark;
  if (!observer.Continue(0, source.length)) return Failed(Status::kStopped, Step::kNone, 0);
  Outcome opened;
  const int output = open_output(opened);
  if (output < 0) return opened;

  const auto write = [&](const char* data, std::size_t length) {
    const int error = WriteAll(output, data, length, observer);
    return error == 0       ? Outcome{}
           : error == EINTR ? Failed(Status::kStopped, Step::kNone, 0)
                            : Failed(Status::kCannotWrite, Step::kWrite, error);
  };
  // Writes the count units at units + first_unit in the output's form, the
  // mark before them the first time: in the units written as they are, the mark
  // is units[0] (U+FEFF).
  std::string_view mark = MarkOf(conversion.to);
  std::size_t first_unit = as_they_are ? 1 : 0;
  units[0] = u'\uFEFF';
  const auto write_units = [&](std::size_t count) {
    Outcome written;
    if (as_they_are) {
      written = write(reinterpret_cast<const char*>(units.get()),
                      (first_unit + count) * sizeof(char16_t));
    } else {
      if (!mark.empty()) std::memcpy(encoded.get(), mark.data(), mark.size());
      const std::size_t length =
          Encode(conversion.to, units.get(), count, encoded.get() + mark.size());
      written = write(encoded.get(), mark.size() + length);
    }
    mark = {};
    first_unit = 0;
    return written;
  };

  Outcome outcome;
  outcome.encoding = form.encoding;
  for (;;) {
    const std::string_view text(bytes.get(), have);
    std::size_t used;  // bytes of text converted and written
    if (const std::size_t unchanged =
            PassesThrough(form.encoding, conversion.to) ? Unchanged(text, end) : 0) {
      // Written from where it was read: only a mark (the first block's) goes first.
      Outcome written = mark.empty() ? Outcome{} : write(mark.data(), mark.size());
      mark = {};
      if (written.Written()) written = write(text.data(), unchanged);
      if (!written.Written()) return written;
      used = unchanged;
    } else {
      char16_t* const put = units.get() + first_unit;
      code_pages::Decoded decoded =
          code_pages::DecodeText(form.encoding, text, end, put,
                                 conversion.count_replaced || conversion.strict || detecting);
      if (detecting && decoded.replaced > 0) {
        // Bytes the encoding told does not read: another that read the first
        // bytes the same may, or the encoding could not be told after all.
        const auto next = std::find(same_text.begin(), same_text.end(), form.encoding);
        code_pages::Decoded other_reading;
        const auto reads = std::find_if(
            next == same_text.end() ? next : next + 1, same_text.end(), [&](Encoding other) {
              other_reading = code_pages::DecodeText(other, text, end, put);
              return other_reading.replaced == 0;
            });
        if (reads == same_text.end()) {
          Outcome uncertain = Failed(Status::kUncertain, Step::kRead, 0);
          uncertain.doubt = detection::Doubt::kNoReading;
          uncertain.between = same_text;
          return uncertain;
        }
        form.encoding = *reads;
        outcome.encoding = *reads;
        decoded = other_reading;
      }
      if (conversion.strict && decoded.replaced > 0) {
        const code_pages::Decoded clean = CleanPrefix(form.encoding, text, put);
        const Outcome written = write_units(clean.written);
        if (!written.Written()) return written;
        Outcome refused = Failed(Status::kUnmappable, Step::kRead, 0);
        refused.replaced = decoded.replaced;
        refused.four_byte_sequences = decoded.four_byte_sequences;
        return refused;
      }
      outcome.replaced += decoded.replaced;
      outcome.four_byte_sequences += decoded.four_byte_sequences;
      const Outcome written = write_units(decoded.written);
      if (!written.Written()) return written;
      used = decoded.read;
    }
    const std::uint64_t converted = done - (have - used);
    if (!observer.Continue(converted, std::max(source.length, converted))) {
      return Failed(Status::kStopped, Step::kNone, 0);
    }
    if (end) {
      if (done >= source.length) return outcome;
      Outcome shrank = Failed(Status::kUnreadable, Step::kRead, 0);
      shrank.refusal = Refusal::kShortRead;
      return shrank;
    }
    // A character cut off by the block's end begins the next block.
    std::memmove(bytes.get(), bytes.get() + used, have - used);
    have -= used;
    const ssize_t got =
        ReadSome(source.fd, bytes.get() + have, block, done, source.length, observer);
    if (got < 0) return stopped_or_unreadable(errno);
    end = got == 0;
    have += static_cast<std::size_t>(got);
    done += static_cast<std::uint64_t>(got);
  }
}

}  // namespace convert
