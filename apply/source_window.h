// The groups of a source near a line of interest, read as that line moves
// on: enough to place the groups of a section that stand near where the
// translation file expects them, in memory that does not grow with the
// source. What lies outside the window is left to SourceGroupIndex.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "group_keys.h"
#include "line_group.h"
#include "line_reader.h"
#include "source_cursor.h"

namespace vox {

class SourceWindow {
 public:
  // Lines read ahead of the line of interest, and twice as many kept behind
  // it, unless told otherwise.
  static constexpr int64_t kReach = 2048;

  struct Group {
    uint64_t start;
    uint32_t count;
    std::vector<KeyLine> keys;  // one per line
  };

  SourceWindow(LineReader& in, LanguageIds& ids, int64_t reach = kReach);
  SourceWindow(const SourceWindow&) = delete;
  SourceWindow& operator=(const SourceWindow&) = delete;

  // Reads on until every group that starts within the reach after `line` is
  // held, and lets go of those more than twice the reach before it.
  void MoveTo(int64_t line);
  // Whether every group that starts from line `from` to line `to` is held.
  bool Holds(int64_t from, int64_t to) const;
  // Whether the window holds every group of the source.
  bool HoldsAll() const { return low_ == 1 && ended_; }
  // The groups held, in source order.
  const std::deque<Group>& groups() const { return groups_; }
  // The group held that starts at `line`, or nullptr.
  const Group* GroupAt(int64_t line) const;
  // Reads the rest of the source, keeping nothing (to meet what it holds).
  void ReadToEnd();

 private:
  SourceCursor cursor_;
  LanguageIds& ids_;
  int64_t reach_;
  LineGroup group_;
  std::deque<Group> groups_;
  std::vector<Group> spare_;  // let go of, their key vectors kept for reuse
  uint64_t low_ = 1;          // every group starting at this line or later is held
  bool ended_ = false;
};

}  // namespace vox
