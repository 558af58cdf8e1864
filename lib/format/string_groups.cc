#include "string_groups.h"

#include "group_rule.h"

namespace vox {

StringLineRole RoleOfStringLine(const LineEntry& entry, const LineGroup& group) {
  switch (RoleInGroup(entry, group)) {
    case LineRole::kStarts:
      return StringLineRole::kStarts;
    case LineRole::kJoins:
      return StringLineRole::kJoins;
    case LineRole::kPlain:
      // An active string line starts a group also without an annotation.
      return entry.commented ? StringLineRole::kOutside : StringLineRole::kStarts;
    case LineRole::kNeutral:
    case LineRole::kStray:
      break;
  }
  return StringLineRole::kOutside;
}

}  // namespace vox
