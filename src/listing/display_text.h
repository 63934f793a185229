// Byte strings (file names, paths) made fit to show to a user.
#pragma once

#include <string>
#include <string_view>

namespace listing {

// Returns text as valid UTF-8, one name at a time (the parts between "/"):
// - a name that is valid UTF-8 as a whole is kept as it is, but for one that
//   reads as nonsense in UTF-8 and as likely text in code page 936, as the
//   detector judges it (detection/detect.h: D0 A1 CB B5 is "С˵" and 小说);
// - any other name is read as code page 936 (GBK), as names from archives made
//   on Chinese Windows are: bytes 00-7F as themselves, 80 as U+20AC, a lead
//   byte 81-FE with a trail byte 40-7E or 80-FE as the character the code page
//   gives that pair; every other byte (FF, a lead byte without a trail byte)
//   becomes U+FFFD, and a byte after such a lead byte is read anew.
// A name is decided as a whole, not piece by piece: its bytes come from one
// system, and GBK text often holds runs that happen to be valid UTF-8, which
// would show as wrong characters in the middle of a name. "/" never belongs to
// a GBK pair (trail bytes are 40 and above), so a path splits into its names
// safely. Nothing is interpreted: no escapes, no markup. The bytes themselves
// (on disk, in every path) stay as they are.
std::string DisplayText(std::string_view bytes);

}  // namespace listing
