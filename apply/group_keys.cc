/*
 * Turns tags and code into numbers, so that groups can be compared without their text. Source and
 * translation keys must come from the same LanguageIds, since a number means a language only
 * within the object that gave it out. Both builders clear their output first, so one buffer can
 * serve many groups.
 */
#include "group_keys.h"

#include <functional>

namespace vox {

uint32_t LanguageIds::Of(std::string_view tag) {
  if (tag.empty()) return kNone;
  const auto found = ids_.find(tag);
  if (found != ids_.end()) return found->second;
  // tags_ starts with one empty string, so the first tag gets 1 and each id is its tag's index.
  const uint32_t id = static_cast<uint32_t>(tags_.size());
  ids_.emplace(std::string(tag), id);
  tags_.emplace_back(tag);
  return id;
}

uint64_t CodeHash(std::string_view code) { return std::hash<std::string_view>{}(TrimBlanks(code)); }

void KeysOfTranslation(const LineGroup& translation, std::string_view section_language,
                       LanguageIds& ids, GroupKeys* keys) {
  keys->main = ids.Of(section_language);
  keys->lines.clear();
  keys->entries.clear();
  const std::span<const LineEntry> lines = EntriesOf(translation);
  for (uint32_t i = 0; i < lines.size(); ++i) {
    if (!IsCompared(lines[i], section_language)) continue;
    keys->lines.push_back({ids.Of(lines[i].tag), CodeHash(lines[i].code)});
    keys->entries.push_back(i);
  }
}

void KeysOfSource(const LineGroup& source, LanguageIds& ids, std::vector<KeyLine>* keys) {
  keys->clear();
  for (const LineEntry& e : EntriesOf(source)) keys->push_back({ids.Of(e.tag), CodeHash(e.code)});
}

}  // namespace vox
