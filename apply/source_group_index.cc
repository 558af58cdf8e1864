#include "source_group_index.h"

#include <algorithm>

#include "source_cursor.h"

namespace vox {

void SourceGroupIndex::Scan(LineReader& in, LanguageIds& ids) {
  SourceCursor cursor(in, nullptr);
  LineGroup group;
  std::vector<KeyLine> keys;
  for (;;) {
    if (cursor.TakeGroup(&group)) {
      const size_t index = groups_.size();
      groups_.push_back({group.first_line(), group.count(), keys_.size()});
      KeysOfSource(group, ids, &keys);
      for (const KeyLine& key : keys) {
        keys_.push_back(key);
        if (key.language != LanguageIds::kNone) by_line_.push_back({key.language, key.code, index});
      }
    } else if (!cursor.SkipLine()) {
      break;
    }
  }
  std::sort(by_line_.begin(), by_line_.end());
}

size_t SourceGroupIndex::GroupAt(uint64_t line) const {
  const auto at = std::lower_bound(groups_.begin(), groups_.end(), line,
                                   [](const Group& g, uint64_t l) { return g.start < l; });
  if (at == groups_.end() || at->start != line) return kNone;
  return static_cast<size_t>(at - groups_.begin());
}

std::vector<size_t> SourceGroupIndex::Candidates(const GroupKeys& keys) const {
  std::vector<size_t> found;
  for (const KeyLine& t : keys.lines) {
    if (t.language == keys.main) continue;
    const Entry low{t.language, t.code, 0};
    for (auto at = std::lower_bound(by_line_.begin(), by_line_.end(), low);
         at != by_line_.end() && at->language == t.language && at->code == t.code; ++at)
      found.push_back(at->group);
  }
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

}  // namespace vox
