// The program's notices: an ownerless modal box with a text, a caption, one OK
// button and no icon. MessageBox returns when the box has been dismissed.
//
// MessageBox forwards to a replaceable handler. The default handler writes
// "caption: text" to standard error and returns at once; the window installs one
// that shows a real box, and tests install one that records.
// Texts and captions are UTF-8 and always shown as plain text.
#pragma once

#include <functional>
#include <string>

namespace convert {

using MessageBoxHandler = std::function<void(const std::string& text, const std::string& caption)>;

void MessageBox(const std::string& text, const std::string& caption);

// Installs handler (an empty one restores the default) and returns the one it replaces.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

}  // namespace convert
