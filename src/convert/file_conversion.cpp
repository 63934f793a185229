/*
 * Converts one source into one destination: the source is opened and checked, its text streamed
 * out, and the result committed. ConvertFile opens its source through OpenSource, while
 * ConvertInto takes a descriptor that is already open; both then go through ConvertFrom. There
 * ConvertStream gets the destination's descriptor from a callback, and Commit follows only when
 * the stream's outcome says written.
 */
#include "convert/file_conversion.h"

#include <fcntl.h>
#include <unistd.h>

#include "convert/destination.h"
#include "convert/file_descriptor.h"
#include "convert/stream_conversion.h"

namespace convert {
namespace {

Outcome SourceFailure(Status status, int error, const std::string& source) {
  Outcome outcome;
  outcome.status = status;
  outcome.step = Step::kOpen;
  outcome.error = error;
  outcome.path = source;
  return outcome;
}

Outcome ConvertFrom(const StreamSource& input, const struct stat& status,
                    const std::string& destination, Observer& observer, DestinationClaims* claims,
                    bool keep_times, const Conversion& conversion) {
  // Lives until this function returns: after a failed stream Commit is skipped, and the destructor
  // drops the partial text.
  Destination out(destination, status, claims, observer, keep_times);
  Outcome outcome = ConvertStream(
      input, conversion, [&](Outcome& failure) { return out.Open(failure); }, observer);
  if (outcome.Written()) {
    // Commit returns an outcome of its own, so what decoding found is kept here and put back, even
    // when Commit fails.
    const Outcome decoded = outcome;
    outcome = out.Commit();
    outcome.replaced = decoded.replaced;
    outcome.four_byte_sequences = decoded.four_byte_sequences;
    outcome.encoding = decoded.encoding;
  }
  if (!outcome.ConcernsTheSource()) outcome.path = destination;
  return outcome;
}

}  // namespace

Outcome ConvertInto(int input, const struct stat& status, const std::string& destination,
                    Observer& observer, DestinationClaims* claims, bool keep_times,
                    const Conversion& conversion) {
  return ConvertFrom(StreamSourceOf(input), status, destination, observer, claims, keep_times,
                     conversion);
}

int OpenSource(const std::string& source, struct stat& status, Outcome& failure) {
  // Only a regular file is opened: a FIFO or a device could block or never end.
  if (::stat(source.c_str(), &status) != 0) {
    // Saved first, because the lstat below may overwrite errno. ENOENT with a working lstat gives
    // kNotARegularFile, ENOENT without one kSourceMissing, and EACCES kUnreadable.
    const int error = errno;
    // A link that leads nowhere is there, but is no file.
    const bool dangling = error == ENOENT && ::lstat(source.c_str(), &status) == 0;
    failure = SourceFailure(error == ENOENT && !dangling ? Status::kSourceMissing
                            : dangling                   ? Status::kNotARegularFile
                                                         : Status::kUnreadable,
                            error, source);
    return -1;
  }
  if (!S_ISREG(status.st_mode)) {
    failure = SourceFailure(Status::kNotARegularFile, 0, source);
    return -1;
  }
  // The name may have changed hands since stat: O_NONBLOCK keeps this open from waiting for a
  // writer if a FIFO is there now.
  FileDescriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (in.get() < 0) {
    failure = SourceFailure(errno == ENOENT ? Status::kSourceMissing : Status::kUnreadable, errno,
                            source);
    return -1;
  }
  // Asked again of the descriptor, so that status, its length included, describes the file that
  // was opened.
  if (::fstat(in.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    failure = SourceFailure(Status::kNotARegularFile, 0, source);
    return -1;
  }
  return in.release();
}

Outcome ConvertFile(const FileRequest& request) {
  struct stat status;
  Outcome failure;
  const FileDescriptor in(OpenSource(request.source, status, failure));
  if (in.get() < 0) return failure;
  Unobserved unobserved;
  Observer& observer = request.observer ? *request.observer : unobserved;
  // Opened just now: all of it is to be read.
  const StreamSource source{in.get(), static_cast<std::uint64_t>(status.st_size), true};
  Outcome outcome = ConvertFrom(source, status, request.destination, observer, request.claims,
                                request.keep_times, request.conversion);
  if (outcome.ConcernsTheSource()) outcome.path = request.source;
  return outcome;
}

}  // namespace convert
