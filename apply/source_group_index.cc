#include "source_group_index.h"

#include <algorithm>
#include <functional>
#include <string_view>

#include "source_cursor.h"

namespace vox {
namespace {

uint64_t CodeHash(std::string_view code) { return std::hash<std::string_view>{}(TrimBlanks(code)); }

}  // namespace

uint32_t SourceGroupIndex::LanguageOf(std::string_view tag, bool add) {
  if (tag.empty()) return kNoLanguage;
  const auto found = languages_.find(tag);
  if (found != languages_.end()) return found->second;
  if (!add) return kUnknownLanguage;
  const uint32_t id = static_cast<uint32_t>(languages_.size()) + 1;
  languages_.emplace(std::string(tag), id);
  tags_.emplace_back(tag);
  return id;
}

uint32_t SourceGroupIndex::KnownLanguageOf(std::string_view tag) const {
  if (tag.empty()) return kNoLanguage;
  const auto found = languages_.find(tag);
  return found != languages_.end() ? found->second : kUnknownLanguage;
}

void SourceGroupIndex::Scan(LineReader& in) {
  SourceCursor cursor(in, nullptr);
  LineGroup group;
  for (;;) {
    if (cursor.TakeGroup(&group)) {
      const size_t index = groups_.size();
      groups_.push_back({group.first_line(), group.count(), keys_.size()});
      for (const LineEntry& e : EntriesOf(group)) {
        const Keys::Line key{LanguageOf(e.tag, true), CodeHash(e.code)};
        keys_.push_back(key);
        if (key.language != kNoLanguage) by_line_.push_back({key.language, key.code, index});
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

SourceGroupIndex::Keys SourceGroupIndex::KeysOf(const LineGroup& translation) const {
  Keys keys;
  keys.main = KnownLanguageOf(MainLanguage(translation));
  for (const LineEntry& e : EntriesOf(translation)) {
    if (e.tag.empty() || SameTag(e.tag, kNeutralTag)) continue;
    keys.lines.push_back({KnownLanguageOf(e.tag), CodeHash(e.code)});
  }
  return keys;
}

GroupMatch SourceGroupIndex::Judge(size_t group, const Keys& keys) const {
  GroupMatch result;
  const Group& g = groups_[group];
  bool compared = false;
  for (uint32_t i = 0; i < g.count; ++i) {
    const Keys::Line& s = keys_[g.keys_begin + i];
    if (s.language == kNoLanguage || s.language == keys.main) continue;
    compared = true;
    const auto same = std::find_if(keys.lines.begin(), keys.lines.end(),
                                   [&](const Keys::Line& t) { return t.language == s.language; });
    if (same == keys.lines.end() || same->code != s.code) {
      result.line = i;
      result.missing = same == keys.lines.end();
      return result;
    }
  }
  result.kind = compared ? GroupMatch::Kind::kByContent : GroupMatch::Kind::kNothingToCompare;
  return result;
}

const std::string& SourceGroupIndex::TagOf(size_t group, uint32_t line) const {
  return tags_[keys_[groups_[group].keys_begin + line].language];
}

std::vector<size_t> SourceGroupIndex::Candidates(const Keys& keys) const {
  std::vector<size_t> found;
  for (const Keys::Line& t : keys.lines) {
    if (t.language == keys.main || t.language == kUnknownLanguage) continue;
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
