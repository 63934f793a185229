/*
 * Judges the destination by stat first, --no-clobber before --update, and checks the source for
 * Unicode only when neither has decided.
 */
#include "cli/skip_rules.h"

#include <sys/stat.h>

#include "cli/job_runner.h"
#include "cli/unicode_check.h"

namespace cli {
namespace {

bool Newer(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

}  // namespace

Skip SkipOf(const std::string& source, const std::string& destination,
            const RunSettings& settings) {
  if (settings.no_clobber || settings.update) {
    struct stat there;
    if (::stat(destination.c_str(), &there) == 0) {
      if (settings.no_clobber) return Skip::kExists;
      struct stat from;
      // Equal times count as not newer, so the file is skipped; a source that stat cannot read is
      // not skipped by this rule.
      if (::stat(source.c_str(), &from) == 0 && !Newer(from.st_mtim, there.st_mtim)) {
        return Skip::kNotNewer;
      }
    }
  }
  if (settings.skip_unicode && IsAlreadyUnicode(source)) return Skip::kUnicode;
  return Skip::kNone;
}

}  // namespace cli
