// Line groups: the versions of one statement in several languages, on
// consecutive lines, collected while a file is read. The group is a plain
// container; the rule that decides which lines form one is in group_rule.h,
// and each program writes groups in its own way.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "group_overflow.h"
#include "text.h"

namespace vox {

struct LineEntry {
  bool commented = false;
  std::string text;  // the line as read
  std::string code;  // marker blanked, annotation cut off
  LanguageTag tag;   // normal form; empty when the line has none

  // Room for the longest line that reading hands out, so that filling the
  // entry line after line allocates nothing.
  void ReserveForLongestLine();
};

// Fills `entry` from a line as read. `line` may be `entry->text` itself: the
// line is then taken apart where it stands.
void MakeLineEntry(std::string_view line, LineEntry* entry);

class LineGroup {
 public:
  static constexpr uint32_t kCapacity = 100;

  LineGroup();

  // Appends a copy; throws GroupOverflow when the group is full.
  void Add(const LineEntry& entry, uint64_t line_number);
  // Appends `entry` by exchanging its texts with those of the free entry, so
  // that nothing is copied; `entry` is left holding that entry's old texts
  // (and their buffers). Throws GroupOverflow, `entry` untouched, when full.
  void Add(LineEntry&& entry, uint64_t line_number);
  // The first entry whose tag is `tag`, cut as tags are read; count() when none.
  uint32_t IndexOfTag(std::string_view tag) const;
  bool FindTag(std::string_view tag) const { return IndexOfTag(tag) < count_; }
  bool IsEmpty() const { return count_ == 0; }
  uint32_t count() const { return count_; }
  uint64_t first_line() const { return first_line_; }
  const LineEntry& entry(uint32_t i) const { return entries_[i]; }
  LineEntry& entry(uint32_t i) { return entries_[i]; }
  void Clear() { count_ = 0; }

 private:
  // The free entry, now counted; throws GroupOverflow when there is none.
  LineEntry& Append(uint64_t line_number);

  uint64_t first_line_ = 0;
  uint32_t count_ = 0;
  LineEntry entries_[kCapacity];
};

}  // namespace vox
