#include "line_group.h"

#include <algorithm>
#include <utility>

#include "line_reader.h"
#include "output_file.h"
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

void LineGroup::Add(const LineEntry& entry, uint64_t line_number) {
  if (count_ >= kCapacity) throw GroupOverflow{};
  if (count_ == 0) first_line_ = line_number;
  entries_[count_++] = entry;
}

void LineGroup::Add(LineEntry&& entry, uint64_t line_number) {
  if (count_ >= kCapacity) throw GroupOverflow{};
  if (count_ == 0) first_line_ = line_number;
  LineEntry& slot = entries_[count_++];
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

bool LineGroup::FindTag(std::string_view tag) const { return IndexOfTag(tag) < count_; }

size_t LineGroup::WriteActive(OutputFile& out, std::string_view tag) {
  if (count_ == 0) return 0;
  tag = tag.substr(0, kTagCapacity);

  uint32_t active = IndexOfTag(tag);
  if (active == count_ && count_ == 1 && SameTag(entries_[0].tag, kNeutralTag)) active = 0;
  if (active == count_) {
    // The language has no line of its own: it gets a copy of the first line.
    // A full group has no room for it.
    if (count_ >= kCapacity) throw GroupOverflow{};
    LineEntry& added = entries_[count_];
    added.commented = entries_[0].commented;
    added.text = entries_[0].text;
    added.code = entries_[0].code;
    added.tag.assign(tag);
    ++count_;
  }

  const std::string& first_text = entries_[0].text;
  bool shifted = (first_text.empty() || first_text[0] != ' ') &&
                 (count_ > 1 || !SameTag(entries_[0].tag, tag));
  // Commenting a line out in place puts the "*" over its first character;
  // when that is not a blank it would destroy program text, so shift instead.
  for (uint32_t i = 0; i < count_ && !shifted; ++i) {
    if (i == active || SameTag(entries_[i].tag, kNeutralTag)) continue;
    const std::string& code = entries_[i].code;
    if (!code.empty() && code[0] != ' ') shifted = true;
  }

  const LineEntry& a = entries_[active];
  if (shifted) out.Write(' ');
  out.Write(a.code);
  out.Write(kSeparator);
  out.Write(a.tag);
  out.EndLine();
  size_t longest = (shifted ? 1 : 0) + a.code.size() + kSeparator.size() + a.tag.size();
  for (uint32_t i = 0; i < count_; ++i) {
    const LineEntry& e = entries_[i];
    if (i == active || SameTag(e.tag, kNeutralTag)) continue;
    // The "*" is put in front of the code when shifted, else over its first character.
    size_t length = e.code.size() + kSeparator.size() + e.tag.size();
    if (shifted) {
      out.Write('*');
      out.Write(e.code);
      ++length;
    } else if (!e.code.empty()) {
      out.Write('*');
      out.Write(std::string_view(e.code).substr(1));
    }
    out.Write(kSeparator);
    out.Write(e.tag);
    out.EndLine();
    longest = std::max(longest, length);
  }
  count_ = 0;
  return longest;
}

}  // namespace vox
