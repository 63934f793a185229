/*
 * Sends each notice to one process-wide handler, which is standard error until another is
 * installed.
 */
#include "convert/message_box.h"

#include <cstdio>
#include <utility>

namespace convert {
namespace {

void WriteToStandardError(const std::string& text, const std::string& caption) {
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  std::fflush(stderr);
}

MessageBoxHandler& CurrentHandler() {
  static MessageBoxHandler handler = WriteToStandardError;
  return handler;
}

}  // namespace

void MessageBox(const std::string& text, const std::string& caption) {
  CurrentHandler()(text, caption);
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
  // MessageBox calls the handler unchecked, and calling an empty std::function throws
  // std::bad_function_call.
  if (!handler) handler = WriteToStandardError;
  return std::exchange(CurrentHandler(), std::move(handler));
}

}  // namespace convert
