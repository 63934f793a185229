#include "cli/help_text.h"

#include "cli/texts.h"
#include "listing/masks.h"

namespace cli {

std::string HelpText() {
  std::string help = text::kHelp;
  constexpr std::string_view kMask = "{mask}";
  help.replace(help.find(kMask), kMask.size(), listing::kTextFilesMask);
  return help;
}

}  // namespace cli
