/*
 * Turns the bytes of a name into display text, held as a QString.
 */
#include "platform/shown_name.h"

#include "listing/display_text.h"

namespace platform {

QString ShownName(std::string_view bytes) {
  return QString::fromStdString(listing::DisplayText(bytes));
}

}  // namespace platform
