// Which source lines form the groups of a translation file: an active line
// that holds a text string starts a group, and commented string lines in
// further languages, each language once, continue it.
#pragma once

#include <string_view>

#include "line_group.h"

namespace vox {

// The line holds an apostrophe or a double quote character anywhere, its
// comment marker and annotation included.
bool HasQuote(std::string_view line);

enum class StringLineRole {
  kOutside,  // ends the group in hand and belongs to none
  kStarts,   // ends the group in hand and starts a new one
  kJoins,    // continues the group in hand
};

// The role of a line that holds a quote character, taken apart into `entry`,
// next to `group`, the group in hand (empty when there is none).
StringLineRole RoleOfStringLine(const LineEntry& entry, const LineGroup& group);

}  // namespace vox
