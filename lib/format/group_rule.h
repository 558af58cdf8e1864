// Which lines form a line group: an active annotated line starts one, and
// commented lines in further languages, each language once, continue it.
// The switcher and the cleaner classify every annotated line by this rule;
// the extractor's rule for string lines (string_groups.h) is built on it.
#pragma once

#include "always_inline.h"
#include "line_group.h"

namespace vox {

enum class LineRole {
  kPlain,    // no annotation: ends the group in hand, belongs to none
  kNeutral,  // language-independent (VOX()): ends the group in hand, belongs to none
  kStarts,   // an active line in a language: ends the group in hand, starts a new one
  kJoins,    // a commented line in a language the group in hand lacks: continues it
  kStray,    // a commented line that continues no group: ends the group in hand
};

// The role of `entry`, a line taken apart, next to `group`, the group in
// hand (empty when there is none).
VOX_ALWAYS_INLINE LineRole RoleInGroup(const LineEntry& entry, const LineGroup& group) {
  if (entry.tag.empty()) return LineRole::kPlain;
  if (SameTag(entry.tag, kNeutralTag)) return LineRole::kNeutral;
  if (!entry.commented) return LineRole::kStarts;
  if (!group.IsEmpty() && !group.FindTag(entry.tag)) return LineRole::kJoins;
  return LineRole::kStray;
}

}  // namespace vox
