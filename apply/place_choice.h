// Choosing the place of one group of a section placed as a whole: its
// predicted place, else the nearest place where its lines stand, found from
// the window of the source around it, from an index of the whole source, or
// by reading the source once more.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "group_keys.h"
#include "group_match.h"
#include "line_group.h"
#include "line_reader.h"
#include "source_group_index.h"
#include "source_window.h"

namespace vox {

// The lines after a group stand where they stood when it was extracted,
// moved by as much as the group's end moved.
inline int64_t ShiftAfter(uint64_t start, uint64_t count, uint64_t first, uint64_t stated_count) {
  return static_cast<int64_t>(start + count) - static_cast<int64_t>(first + stated_count);
}

// Lines that a group of the section has taken as its place, by first line.
class TakenLines {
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

// Groups that the window cannot place are placed by reading the whole source
// once more each, up to this many; then the source is indexed.
inline constexpr size_t kReadingsBeforeIndex = 2;

// One decision of where a group goes.
struct Choice {
  bool decided = false;  // false: what was looked at cannot tell
  bool found = false;
  uint64_t start = 0;
  uint32_t count = 0;
  // Not found: the source group it is explained by and how it differs: the
  // nearest free one that holds a line of it (the group it was made from,
  // changed since), else the one at the predicted place, when one starts
  // there; whether its lines stand at places other groups took.
  bool differs = false;
  uint64_t there_start = 0;
  GroupMatch there;
  bool only_taken = false;
};

// Where a group of the section goes.
struct Placement {
  uint64_t start;  // first source line
  uint32_t count;  // source lines
  size_t group;    // ordinal in the section
};

// The place of a group: its predicted place when the source group there
// matches; else the nearest place where its lines stand, before or after, of
// two as near the earlier. A group with nothing to compare is never looked
// for away from its place. Decided from the window only when it holds every
// group that could be nearer.
Choice ChooseInWindow(const SourceWindow& window, const GroupKeys& keys, int64_t predicted,
                      const TakenLines& taken);

Choice ChooseInIndex(const SourceGroupIndex& index, const GroupKeys& keys, int64_t predicted,
                     const TakenLines& taken);

// ChooseInIndex for one group, by reading the whole source once more.
Choice ChooseByReading(LineReader& in, const GroupKeys& keys, int64_t predicted,
                       const TakenLines& taken, LanguageIds& ids, LineGroup* group);

// Which placements (in source order) form a longest run whose groups follow
// one another in the section's order.
std::vector<bool> InLongestOrderedRun(const std::vector<Placement>& placements);

}  // namespace vox
