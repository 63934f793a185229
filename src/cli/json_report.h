// --json: what a run does, as JSON Lines on standard output, in the manner of
// ripgrep's: a "begin" record, a "file" record as each file ends, and a
// "summary". A path is {"text": "..."} when it is valid UTF-8, otherwise
// {"bytes": "BASE64"}: every name on disk can be told exactly. Safe to use from
// several threads: each record is one whole line, written as it comes.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "convert/conversion.h"
#include "convert/outcome.h"

namespace cli {

// The JSON text of bytes, as a string: valid UTF-8 escaped as JSON wants it
// (any other byte as U+FFFD: paths go through JsonPath instead).
std::string JsonString(std::string_view bytes);
// {"text": "..."} or {"bytes": "BASE64"}.
std::string JsonPath(std::string_view path);
// The failure of outcome by a name scripts may rely on: the step and the
// system's error name ("create:EACCES"), or the step and why the program
// refused ("create:read-only").
std::string ErrorName(const convert::Outcome& outcome);

class JsonReport {
 public:
  enum class Result { kWritten, kFailed, kSkipped };

  explicit JsonReport(const convert::Conversion& conversion) : conversion_(conversion) {}

  void Begin(std::string_view source, std::string_view destination);
  // A file as it ends. message: what standard error said of it (empty: none);
  // outcome: its conversion's, for the error's name and what was replaced
  // (null for a file left before its conversion); error: the error's name,
  // when no outcome gives it.
  void File(std::string_view source, std::string_view destination, Result result,
            std::string_view message, const convert::Outcome* outcome, std::string_view error = {});
  void Summary(int written, int failed, int skipped, int with_replacements, bool interrupted);

 private:
  void Line(const std::string& record);

  const convert::Conversion conversion_;
  std::mutex mutex_;
};

// A file's record from its conversion's outcome: written, failed, or nothing
// for a conversion a stop signal ended. message: what standard error said.
struct FileJob;
void ReportToJson(JsonReport& json, const FileJob& job, const convert::Outcome& outcome,
                  std::string_view message);

}  // namespace cli
