#include "write_active.h"

#include <algorithm>
#include <string>

#include "tagged_line.h"

namespace vox {

namespace {

// The line written active (count() when the language has none) and
// whether every line is shifted, in one pass over the lines.
struct Active {
  uint32_t line;
  bool shifted;
};

Active FindActive(const LineGroup& group, std::string_view tag) {
  const uint32_t count = group.count();
  uint32_t active = count;
  // Commenting a line out in place puts the "*" over its first character;
  // when that is not a blank it would destroy program text, so shift instead.
  // The code's first character is looked at first: it is nearly always a blank.
  bool non_blank = false;
  for (uint32_t i = 0; i < count; ++i) {
    const LineEntry& e = group.entry(i);
    if (active == count && SameTag(e.tag, tag)) {
      active = i;
      continue;
    }
    if (e.code.empty() || e.code[0] == ' ') continue;
    if (!SameTag(e.tag, kNeutralTag)) non_blank = true;
  }
  // A group of one line marked VOX() is written as it is.
  if (active == count && count == 1 && SameTag(group.entry(0).tag, kNeutralTag)) active = 0;
  const bool copied = active == count;
  const std::string_view first_text = group.entry(0).text;
  const bool shifted = non_blank || ((first_text.empty() || first_text[0] != ' ') &&
                                     (copied || count > 1 || !SameTag(group.entry(0).tag, tag)));
  return {active, shifted};
}

}  // namespace

bool WriteActiveShifts(const LineGroup& group, std::string_view tag) {
  if (group.IsEmpty()) return false;
  tag = tag.substr(0, kTagCapacity);
  return FindActive(group, tag).shifted;
}

size_t WriteActive(LineGroup& group, LineSink& out, std::string_view tag) {
  if (group.IsEmpty()) return 0;
  tag = tag.substr(0, kTagCapacity);
  const uint32_t count = group.count();

  const Active found = FindActive(group, tag);
  const uint32_t active = found.line;
  // The language has no line of its own: it gets a copy of the first line,
  // written first, and every line of the group is then written commented.
  // A full group has no room for it.
  const bool copied = active == count;
  if (copied && count == LineGroup::kCapacity) throw GroupOverflow{};
  const LineEntry& a = group.entry(copied ? 0 : active);
  const std::string_view active_tag = copied ? tag : a.tag;
  const bool shifted = found.shifted;

  size_t longest = WriteTaggedLine(out, shifted ? ' ' : 0, a.code, active_tag);
  for (uint32_t i = 0; i < count; ++i) {
    const LineEntry& e = group.entry(i);
    if (i == active || SameTag(e.tag, kNeutralTag)) continue;
    // The "*" is put in front of the code when shifted, else over its first character.
    const bool over = !shifted && !e.code.empty();
    const size_t length =
        WriteTaggedLine(out, shifted || over ? '*' : 0, e.code.substr(over ? 1 : 0), e.tag);
    longest = std::max(longest, length);
  }
  group.Clear();
  return longest;
}

}  // namespace vox
