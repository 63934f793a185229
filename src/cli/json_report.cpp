/*
 * Builds the JSON records of a run and writes them to standard output. ReportToJson maps a
 * conversion's status to a Result and calls File, which puts the record together from the pieces
 * that JsonPath, JsonString and ErrorName return. Begin, File and Summary all finish in Line,
 * where the mutex keeps records from different threads apart. A field with nothing to tell is left
 * out of its record, not written empty.
 */
#include "cli/json_report.h"

#include <cstdio>
#include <cstring>

#include "cli/job_list.h"
#include "code_pages/encoding.h"
#include "code_pages/unicode_forms.h"
#include "listing/utf8.h"

namespace cli {
namespace {

constexpr std::string_view kBase64 =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Packs three bytes into a 24-bit group and cuts it into four 6-bit indexes. The single byte "M"
// (0x4D) gives the group 0x4D0000, so the indexes 19 and 16, and with padding "TQ==".
std::string Base64(std::string_view bytes) {
  std::string out;
  // Four characters for each group of three bytes, a partial group counted as whole: 4 bytes give
  // 6 / 3 * 4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t at = 0; at < bytes.size(); at += 3) {
    const std::size_t left = bytes.size() - at;
    // Without the cast, a byte from 0x80 up could be negative where char is signed, and its sign
    // bits would fill the top of the group.
    std::uint32_t group = static_cast<unsigned char>(bytes[at]) << 16;
    if (left > 1) group |= static_cast<unsigned char>(bytes[at + 1]) << 8;
    if (left > 2) group |= static_cast<unsigned char>(bytes[at + 2]);
    out += kBase64[(group >> 18) & 63];
    out += kBase64[(group >> 12) & 63];
    out += left > 1 ? kBase64[(group >> 6) & 63] : '=';
    out += left > 2 ? kBase64[group & 63] : '=';
  }
  return out;
}

const char* StepName(convert::Step step) {
  switch (step) {
    case convert::Step::kOpen:
      return "open";
    case convert::Step::kRead:
      return "read";
    case convert::Step::kCreate:
      return "create";
    case convert::Step::kLock:
      return "lock";
    case convert::Step::kWrite:
      return "write";
    case convert::Step::kRename:
      return "rename";
    case convert::Step::kNone:
      break;
  }
  // A failure that belongs to no step still needs a word before the colon in ErrorName.
  return "convert";
}

// The refusal is asked first because it is the narrower reason; the status speaks only when there
// is none. A status without a name of its own ends as "failed".
const char* RefusalName(const convert::Outcome& outcome) {
  switch (outcome.refusal) {
    case convert::Refusal::kShortRead:
      return "short-read";
    case convert::Refusal::kNotARegularFile:
      return "not-a-regular-file";
    case convert::Refusal::kIsTheSource:
      return "is-the-source";
    case convert::Refusal::kNoWriteBit:
      return "read-only";
    case convert::Refusal::kSymbolicLink:
      return "symbolic-link";
    case convert::Refusal::kHardLinked:
      return "hard-linked";
    case convert::Refusal::kNone:
      break;
  }
  switch (outcome.status) {
    case convert::Status::kAlreadyUnicode:
      return "already-unicode";
    case convert::Status::kUnmappable:
      return "unmappable";
    case convert::Status::kUncertain:
      return "uncertain-encoding";
    case convert::Status::kNoMemory:
      return "no-memory";
    case convert::Status::kRefusedByRun:
      return "claimed-by-run";
    case convert::Status::kChanged:
      return "changed";
    case convert::Status::kNotARegularFile:
      return "not-a-regular-file";
    default:
      break;
  }
  return "failed";
}

}  // namespace

std::string JsonString(std::string_view bytes) {
  std::string out = "\"";
  for (std::size_t at = 0; at < bytes.size();) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if (byte >= 0x80) {
      // A length of 0 means that no valid sequence starts here. Only one byte is then passed over,
      // so reading picks up again at the very next one: "A", 0xFF, "B" becomes A, U+FFFD, B.
      const std::size_t length = listing::DecodeUtf8(bytes, at).length;
      if (length == 0) {
        out += "\xEF\xBF\xBD";
        ++at;
      } else {
        out.append(bytes.substr(at, length));
        at += length;
      }
      continue;
    }
    ++at;
    switch (byte) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
          out += escaped;
        } else {
          out += static_cast<char>(byte);
        }
    }
  }
  return out + "\"";
}

std::string JsonPath(std::string_view path) {
  // One invalid byte anywhere sends the whole path to Base64, since JsonString would replace that
  // byte and lose the name. The Base64 alphabet holds nothing that JSON escapes, so it is quoted
  // as it is.
  if (code_pages::ValidUtf8Length(path) == path.size()) {
    return "{\"text\":" + JsonString(path) + "}";
  }
  return "{\"bytes\":\"" + Base64(path) + "\"}";
}

std::string ErrorName(const convert::Outcome& outcome) {
  const std::string step = StepName(outcome.step);
  // A refusal wins over an error number. strerrorname_np, a glibc function, returns null for a
  // number it doesn't know, and the number itself is then written.
  if (outcome.error != 0 && outcome.refusal == convert::Refusal::kNone) {
    const char* name = ::strerrorname_np(outcome.error);
    return step + ":" + (name ? name : std::to_string(outcome.error));
  }
  return step + ":" + RefusalName(outcome);
}

void JsonReport::Line(const std::string& record) {
  // Held over the text, the line break and the flush, so that no other record can come in between.
  // The flush lets a reader on a pipe see each record at once.
  const std::lock_guard lock(mutex_);
  std::fwrite(record.data(), 1, record.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void JsonReport::Begin(std::string_view source, std::string_view destination) {
  std::string record = "{\"type\":\"begin\",\"source\":" + JsonPath(source);
  if (!destination.empty()) record += ",\"destination\":" + JsonPath(destination);
  Line(record + "}");
}

void JsonReport::File(std::string_view source, std::string_view destination, Result result,
                      std::string_view message, const convert::Outcome* outcome,
                      std::string_view error) {
  std::string record = "{\"type\":\"file\",\"source\":" + JsonPath(source);
  if (!destination.empty()) record += ",\"destination\":" + JsonPath(destination);
  // Candidates to detect among mean that -f was "auto": "from" then says so, and the encoding
  // found is told by "encoding", for written files only.
  const bool told = !conversion_.detect_among.empty();
  record += ",\"from\":" + JsonString(told ? "auto" : code_pages::NameOf(conversion_.from));
  record += ",\"to\":" + JsonString(code_pages::NameOf(conversion_.to));
  record += ",\"outcome\":\"";
  record += result == Result::kWritten  ? "written"
            : result == Result::kFailed ? "failed"
                                        : "skipped";
  record += "\"";
  if (!message.empty()) record += ",\"message\":" + JsonString(message);
  // An error name passed by the caller goes before the one the outcome would give; with neither,
  // the record has no "error".
  if (result == Result::kFailed && !error.empty()) {
    record += ",\"error\":" + JsonString(error);
  } else if (result == Result::kFailed && outcome) {
    record += ",\"error\":" + JsonString(ErrorName(*outcome));
  }
  if (result == Result::kWritten && outcome) {
    record += ",\"replaced\":" + std::to_string(outcome->replaced);
    if (told) record += ",\"encoding\":" + JsonString(code_pages::NameOf(outcome->encoding));
  }
  Line(record + "}");
}

void JsonReport::Summary(int written, int failed, int skipped, int with_replacements,
                         bool interrupted) {
  Line("{\"type\":\"summary\",\"written\":" + std::to_string(written) +
       ",\"failed\":" + std::to_string(failed) + ",\"skipped\":" + std::to_string(skipped) +
       ",\"with_replacements\":" + std::to_string(with_replacements) +
       ",\"interrupted\":" + (interrupted ? "true" : "false") + "}");
}

void ReportToJson(JsonReport& json, const FileJob& job, const convert::Outcome& outcome,
                  std::string_view message) {
  switch (outcome.status) {
    case convert::Status::kStopped:
      return;
    case convert::Status::kWritten:
      json.File(job.source, job.destination, JsonReport::Result::kWritten, message, &outcome);
      return;
    case convert::Status::kSkipped:
      json.File(job.source, job.destination, JsonReport::Result::kSkipped, message, &outcome);
      return;
    // Each status not named above counts as failed, kAlreadyUnicode included: with no step, error
    // number or refusal, its error is "convert:already-unicode".
    default:
      json.File(job.source, job.destination, JsonReport::Result::kFailed, message, &outcome);
      return;
  }
}

}  // namespace cli
