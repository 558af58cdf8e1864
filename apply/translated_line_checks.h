// Checks of a translated line before it goes into a source, as a message
// catalogue's checker checks its translations: its strings must end where
// they begin, and its code outside the strings is expected to be the code of
// the line it was translated from.
#pragma once

#include <string_view>

namespace vox {

// Whether every string of `code` ("..." or '...') is closed on the line.
bool QuotesPair(std::string_view code);

// Whether `a` and `b` hold the same code outside their strings, blanks and
// tabs and the case of ASCII letters aside (the strings themselves are not
// compared).
bool SameCodeOutsideStrings(std::string_view a, std::string_view b);

}  // namespace vox
