/*
 * Keeps a section's groups as line texts in one string and takes them apart again on request. Add
 * appends, and At rebuilds a group in the shared loaded_, so its result lasts only until the next
 * At or Read.
 */
#include "stored_section.h"

#include <string_view>

#include "group_match.h"

namespace vox {

void StoredSection::Add(const TranslationGroup& group) {
  Group g;
  g.first = group.first;
  g.count = group.count;
  g.header_line = group.header_line;
  g.lines_begin = lines_.size();
  for (const LineEntry& e : EntriesOf(group.lines)) {
    // Offsets, unlike views, stay right when texts_ grows and moves.
    lines_.push_back({texts_.size(), e.text.size()});
    texts_.append(e.text);
  }
  g.lines_end = lines_.size();
  groups_.push_back(g);
}

TranslationGroup* StoredSection::At(size_t ordinal) {
  if (ordinal >= groups_.size()) return nullptr;
  const Group& g = groups_[ordinal];
  loaded_.first = g.first;
  loaded_.count = g.count;
  loaded_.header_line = g.header_line;
  loaded_.lines.Clear();
  LineEntry entry;
  for (size_t l = g.lines_begin; l < g.lines_end; ++l) {
    MakeLineEntry(std::string_view(texts_).substr(lines_[l].offset, lines_[l].size), &entry);
    loaded_.lines.Add(std::move(entry), g.first);
  }
  return &loaded_;
}

}  // namespace vox
