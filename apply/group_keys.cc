#include "group_keys.h"

#include <functional>

namespace vox {

uint32_t LanguageIds::Of(std::string_view tag) {
  if (tag.empty()) return kNone;
  const auto found = ids_.find(tag);
  if (found != ids_.end()) return found->second;
  const uint32_t id = static_cast<uint32_t>(tags_.size());
  ids_.emplace(std::string(tag), id);
  tags_.emplace_back(tag);
  return id;
}

uint64_t CodeHash(std::string_view code) { return std::hash<std::string_view>{}(TrimBlanks(code)); }

void KeysOfTranslation(const LineGroup& translation, LanguageIds& ids, GroupKeys* keys) {
  keys->main = ids.Of(MainLanguage(translation));
  keys->lines.clear();
  for (const LineEntry& e : EntriesOf(translation)) {
    if (e.tag.empty() || SameTag(e.tag, kNeutralTag)) continue;
    keys->lines.push_back({ids.Of(e.tag), CodeHash(e.code)});
  }
}

void KeysOfSource(const LineGroup& source, LanguageIds& ids, std::vector<KeyLine>* keys) {
  keys->clear();
  for (const LineEntry& e : EntriesOf(source)) keys->push_back({ids.Of(e.tag), CodeHash(e.code)});
}

}  // namespace vox
