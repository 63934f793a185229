/*
 * Builds both texts anew on each call, taking the mask and the encoding names from the tables that
 * other modules keep.
 */
#include "cli/help_text.h"

#include "cli/texts.h"
#include "code_pages/encoding.h"
#include "listing/masks.h"

namespace cli {

std::string HelpText() {
  std::string help = text::kHelp.str();
  constexpr std::string_view kMask = "{mask}";
  // The help text must hold "{mask}": without it find gives npos and replace throws
  // std::out_of_range. Only the first is replaced.
  help.replace(help.find(kMask), kMask.size(), listing::kTextFilesMask);
  return help;
}

std::string EncodingList() {
  std::string list;
  for (const code_pages::EncodingName& encoding : code_pages::Encodings()) {
    list += encoding.name;
    for (const std::string_view alias : encoding.aliases) {
      list += ' ';
      list += alias;
    }
    list += '\n';
  }
  list += text::kOutputForms;
  for (const code_pages::OutputFormName& form : code_pages::OutputForms()) {
    list += ' ';
    list += form.name;
  }
  list += '\n';
  return list;
}

}  // namespace cli
