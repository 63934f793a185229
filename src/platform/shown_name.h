// File names and paths as the controls show them.
#pragma once

#include <QString>
#include <string_view>

namespace platform {

// A file name or path as a user reads it (listing::DisplayText), as a QString.
QString ShownName(std::string_view bytes);

}  // namespace platform
