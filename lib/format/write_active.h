// Writes a line group with one language active: the switcher's and the
// applier's writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "line_group.h"
#include "line_sink.h"
#include "text.h"

namespace vox {

// What the writing of a group saw of its lines besides what it wrote.
struct ActiveFacts {
  bool hides_text = false;  // a line's annotation hides text: nothing was written
  uint32_t hidden = 0;      // hides_text: the first such line
  bool has_tag = false;     // a line of the group is in the language
};

// Writes `group` with the line of `tag` active, the others commented out,
// and empties it. Returns the length of the longest line written (without
// its line end), 0 for an empty group: one of kLongLine or more could not
// be read back, and a caller abandons such output. A language without a line
// of its own gets a copy of the first line; in a full group that throws
// GroupOverflow.
size_t WriteActive(LineGroup& group, LineSink& out, std::string_view tag);
// The same, telling in `facts` what it saw, for a group that is not empty;
// a group with a line whose annotation hides text is left as it is, unwritten.
size_t WriteActive(LineGroup& group, LineSink& out, std::string_view tag, ActiveFacts* facts);

// Whether WriteActive puts a character in front of every line of `group`
// (written with `tag` active) rather than the "*" over a blank.
bool WriteActiveShifts(const LineGroup& group, std::string_view tag);

// The length WriteActive gives `line` of a group, its line end not counted.
inline size_t WrittenLength(const LineEntry& line, bool shifted) {
  return (shifted ? 1 : 0) + line.code.size() + kSeparator.size() + line.tag.size();
}

}  // namespace vox
