// How far a conversion has got, and a way to stop it: the seam beside the notice
// seam (message_box.h) through which a front end shows progress and cancels.
//
// ConvertFileToUnicode reports to the handler after every block it writes (about
// 512 Ki units). A handler that returns false stops the conversion there: no part
// of the text is left (a destination the conversion created is removed, one that
// was there is emptied), no notice is shown and the result is -1. The
// default handler does nothing and never stops a conversion.
//
// The handler is called on the thread that converts; one used by conversions on
// several threads at once must be safe for that.
#pragma once

#include <cstdint>
#include <functional>

namespace convert {

// bytes_done of the source's bytes_total have been converted and written.
using ProgressHandler = std::function<bool(std::uint64_t bytes_done, std::uint64_t bytes_total)>;

// False when the conversion must stop now.
bool ReportProgress(std::uint64_t bytes_done, std::uint64_t bytes_total);

// Installs handler (an empty one restores the default) and returns the one it replaces.
ProgressHandler SetProgressHandler(ProgressHandler handler);

}  // namespace convert
