// The conversion core: one source into one destination, streaming, with a
// typed outcome. Free of notices and of process-wide state: conversions on
// several threads at once need nothing but their own arguments.
#pragma once

#include <sys/stat.h>

#include <string>

#include "convert/conversion.h"
#include "convert/destination_claims.h"
#include "convert/observer.h"
#include "convert/outcome.h"

namespace convert {

struct FileRequest {
  std::string source;
  std::string destination;
  Conversion conversion;         // by default code page 936 into FF FE and UTF-16LE
  Observer* observer = nullptr;  // none: the conversion is never stopped
  DestinationClaims* claims = nullptr;
  bool keep_times = false;  // the destination gets the source's access and modification times
};

// Converts the file request.source into request.destination. Only a regular
// file is opened as a source, and it is never written. A source that begins
// with FF FE or FE FF is refused and the destination not touched when the
// conversion reads a legacy code page. The
// destination is replaced whole or not at all (destination.h). The outcome's
// path is the source or the destination, whichever it concerns.
Outcome ConvertFile(const FileRequest& request);

// Opens the file source to be read as ConvertFile does, only a regular file
// (status: what fstat says of it): its descriptor, or -1 with why in failure.
int OpenSource(const std::string& source, struct stat& status, Outcome& failure);

// Converts what the open descriptor input holds (status: what fstat says of
// it, zeros for a pipe) into the file destination, as ConvertFile does.
Outcome ConvertInto(int input, const struct stat& status, const std::string& destination,
                    Observer& observer, DestinationClaims* claims, bool keep_times = false,
                    const Conversion& conversion = {});

}  // namespace convert
