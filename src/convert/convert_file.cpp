/*
 * Runs one conversion under the active claims and passes its outcome to ShowNotice before reducing
 * it to 0 or -1.
 */
#include "convert/convert_file.h"

#include "convert/file_conversion.h"
#include "convert/outcome_notice.h"

int ConvertFileToUnicode(const std::string& source, const std::string& destination) {
  convert::FileRequest request;
  request.source = source;
  request.destination = destination;
  request.claims = convert::ActiveClaims();
  const convert::Outcome outcome = convert::ConvertFile(request);
  convert::ShowNotice(outcome);
  return outcome.Written() ? 0 : -1;
}
