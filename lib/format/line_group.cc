#include "line_group.h"

#include <algorithm>
#include <utility>

#include "line_rule.h"
#include "source_line.h"

namespace vox {

void MakeLineEntry(std::string_view line, LineEntry* entry) {
  if (line.data() != entry->text.data() || line.size() != entry->text.size())
    entry->text.assign(line.data(), line.size());
  SplitSourceLine(line, &entry->code, &entry->commented, &entry->tag);
}

void LineEntry::ReserveForLongestLine() {
  text.reserve(kLongLine + 1);
  code.reserve(kLongLine + 1);
  tag.reserve(kTagCapacity);
}

LineGroup::LineGroup() {
  for (LineEntry& e : entries_) e.ReserveForLongestLine();
}

LineEntry& LineGroup::Append(uint64_t line_number) {
  if (count_ >= kCapacity) throw GroupOverflow{};
  if (count_ == 0) first_line_ = line_number;
  return entries_[count_++];
}

void LineGroup::Add(const LineEntry& entry, uint64_t line_number) { Append(line_number) = entry; }

void LineGroup::Add(LineEntry&& entry, uint64_t line_number) {
  LineEntry& slot = Append(line_number);
  std::swap(slot.commented, entry.commented);
  slot.text.swap(entry.text);
  slot.code.swap(entry.code);
  slot.tag.swap(entry.tag);
}

uint32_t LineGroup::IndexOfTag(std::string_view tag) const {
  tag = tag.substr(0, kTagCapacity);
  for (uint32_t i = 0; i < count_; ++i)
    if (SameTag(entries_[i].tag, tag)) return i;
  return count_;
}

}  // namespace vox
