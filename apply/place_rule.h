// The one rule that picks the place of a group of a section placed as a
// whole, among the source groups held (SourceGroups, however filled): its
// predicted place when the source group there matches; else the nearest
// place where its lines stand, before or after, of two as near the earlier.
// A group with nothing to compare is never looked for away from its place.
// The rule decides only when what is held, with what is known of the rest of
// the source, leaves no other answer.
#pragma once

#include <cstdint>
#include <vector>

#include "group_keys.h"
#include "group_match.h"
#include "source_groups.h"

namespace vox {

// The lines after a group stand where they stood when it was extracted,
// moved by as much as the group's end moved.
inline int64_t ShiftAfter(uint64_t start, uint64_t count, uint64_t first, uint64_t stated_count) {
  return static_cast<int64_t>(start + count) - static_cast<int64_t>(first + stated_count);
}

// Source groups that a group of the section has been placed at, by first line.
class UsedPlaces {
 public:
  bool Has(uint64_t line) const {
    const size_t word = static_cast<size_t>(line / 64);
    return word < bits_.size() && (bits_[word] >> (line % 64) & 1) != 0;
  }
  void Add(uint64_t line) {
    const size_t word = static_cast<size_t>(line / 64);
    if (word >= bits_.size()) bits_.resize(word + 1);
    bits_[word] |= uint64_t{1} << (line % 64);
  }

 private:
  std::vector<uint64_t> bits_;
};

// What is known of the source groups not held: whether one of them may
// match the group, and whether one may hold a line of it (SourceMatchFilter).
struct SourceBeyond {
  bool may_match = true;
  bool may_share = true;
};

// Why a group has no place: the source group it is explained by and how it
// differs (the nearest free one that holds a line of it, the group it was
// made from, changed since; else the one at the predicted place, when one
// starts there), and whether its lines stand at places other groups took.
struct NotFoundReason {
  bool differs = false;  // there_start and there tell the source group
  uint64_t there_start = 0;
  GroupMatch there;
  bool only_used = false;
};

struct PlaceChoice {
  enum class Verdict {
    kUndecided,  // what is held cannot tell
    kFound,      // at start, count
    kNotFound,   // explained by why
  };
  Verdict verdict = Verdict::kUndecided;
  uint64_t start = 0;
  uint32_t count = 0;
  NotFoundReason why;
};

PlaceChoice ChoosePlace(const SourceGroups& held, const GroupKeys& keys, int64_t predicted,
                        const UsedPlaces& used, SourceBeyond beyond = {});

}  // namespace vox
