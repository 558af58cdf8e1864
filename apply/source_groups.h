// The source groups that the place of a translation group is chosen among:
// groups of the source with their keys, in source order, and how much of the
// source they stand for. One structure, filled in one of two ways: a window
// that moves along the source (SourceGroupWindow: every group near a line of
// interest), or a gathering over the whole source of the groups that could
// be one translation group's place or explain why it has none
// (GatherGroups).
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "group_keys.h"
#include "line_group.h"

namespace vox {

class SourceCursor;

struct SourceGroup {
  uint64_t start = 0;
  uint32_t count = 0;
  std::vector<KeyLine> keys;  // one per line
};

class SourceGroups {
 public:
  // Whether every group that starts from line `from` to line `to` and may
  // matter is held.
  bool Holds(int64_t from, int64_t to) const {
    const bool behind = low_ == 1 || from >= static_cast<int64_t>(low_);
    const bool ahead = ended_ || to < static_cast<int64_t>(high_);
    return behind && ahead;
  }
  // Whether groups that start at `line` may have been let go of.
  bool LetGoOf(int64_t line) const { return low_ != 1 && line < static_cast<int64_t>(low_); }
  // Whether every group of the source that may matter is held.
  bool HoldsAll() const { return low_ == 1 && ended_; }
  // The groups held, in source order.
  const std::deque<SourceGroup>& groups() const { return groups_; }
  // The group held that starts at `line`, or nullptr.
  const SourceGroup* GroupAt(int64_t line) const;

  // Empties it; it then stands for no line of the source.
  void Clear();
  // Holds `group`, which starts after every group held; its keys are made
  // through `ids`.
  void Hold(const LineGroup& group, LanguageIds& ids);
  // Lets go of the groups that start before `line`.
  void LetGoBefore(int64_t line);
  // Everything before `line` has been read (the next group held starts at
  // `line` or later); `ended` once the source has no more lines.
  void ReadUpTo(uint64_t line, bool ended) {
    high_ = line;
    ended_ = ended;
  }

 private:
  std::deque<SourceGroup> groups_;
  std::vector<SourceGroup> spare_;  // let go of, their key vectors kept for reuse
  uint64_t low_ = 1;                // every group starting at this line or later is held
  uint64_t high_ = 1;               // no line from here on has been read
  bool ended_ = false;
};

// Reads the whole source through `cursor` into `held` (emptied first),
// keeping the groups that hold a line of `keys` and the one that starts at
// `predicted`: every group that the place of that translation group can be
// chosen among.
void GatherGroups(SourceCursor& cursor, const GroupKeys& keys, int64_t predicted, LanguageIds& ids,
                  SourceGroups* held);

}  // namespace vox
