/*
 * Groups join at the back in source order and leave from the front, which lets GroupAt search by
 * halves. Those let go of move to spare_, where Hold finds its next one. GatherGroups fills the
 * same structure in one pass over a cursor.
 */
#include "source_groups.h"

#include <algorithm>
#include <utility>

#include "source_cursor.h"

namespace vox {

const SourceGroup* SourceGroups::GroupAt(int64_t line) const {
  if (line < 1) return nullptr;
  const auto at = std::lower_bound(groups_.begin(), groups_.end(), static_cast<uint64_t>(line),
                                   [](const SourceGroup& g, uint64_t l) { return g.start < l; });
  if (at == groups_.end() || at->start != static_cast<uint64_t>(line)) return nullptr;
  return &*at;
}

void SourceGroups::Clear() {
  while (!groups_.empty()) {
    spare_.push_back(std::move(groups_.back()));
    groups_.pop_back();
  }
  low_ = 1;
  high_ = 1;
  ended_ = false;
}

void SourceGroups::Hold(const LineGroup& group, LanguageIds& ids) {
  SourceGroup held;
  if (!spare_.empty()) {
    held = std::move(spare_.back());
    spare_.pop_back();
  }
  held.start = group.first_line();
  held.count = group.count();
  KeysOfSource(group, ids, &held.keys);
  groups_.push_back(std::move(held));
}

void SourceGroups::LetGoBefore(int64_t line) {
  while (!groups_.empty() && static_cast<int64_t>(groups_.front().start) < line) {
    // Letting go of a group that starts at 40 makes low_ 41, so Holds(41, ...) can still be true
    // but Holds(40, ...) cannot.
    low_ = groups_.front().start + 1;
    spare_.push_back(std::move(groups_.front()));
    groups_.pop_front();
  }
}

void GatherGroups(SourceCursor& cursor, const GroupKeys& keys, int64_t predicted, LanguageIds& ids,
                  SourceGroups* held) {
  held->Clear();
  LineGroup group;
  std::vector<KeyLine> lines;
  for (;;) {
    // A failed ReadGroup deals with no line, so SkipLine has to move on or the loop would not end.
    if (cursor.ReadGroup(&group)) {
      KeysOfSource(group, ids, &lines);
      if ((predicted >= 1 && group.first_line() == static_cast<uint64_t>(predicted)) ||
          SharesALine(lines, keys))
        held->Hold(group, ids);
    } else if (!cursor.SkipLine()) {
      break;
    }
  }
  // Clear left low_ at 1, so HoldsAll is now true although unrelated groups were passed over.
  held->ReadUpTo(cursor.next_line(), true);
}

}  // namespace vox
