// The encoding a conversion told among candidates would read a file in, found
// without converting it: for a dry run.
#pragma once

#include <span>
#include <string>

#include "code_pages/encoding.h"
#include "convert/outcome.h"

namespace convert {

// Reads the first kDetectionWindow bytes of the file path and tells their
// encoding among candidates, as the conversion would: Status::kWritten with the
// encoding, Status::kUncertain with the doubt, or why the file cannot be read.
Outcome TellEncoding(const std::string& path, std::span<const code_pages::Encoding> candidates);

}  // namespace convert
