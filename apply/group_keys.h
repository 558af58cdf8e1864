// Line groups reduced to what placing them compares: per line its language,
// as a small number, and a hash of its code without surrounding blanks. A
// hash only proposes a place: the rewrite compares the lines themselves
// before it writes a group there.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "group_match.h"
#include "line_group.h"

namespace vox {

// Numbers for the language tags met, shared by everything that compares
// keys; 0 stands for a line without a tag.
class LanguageIds {
 public:
  static constexpr uint32_t kNone = 0;
  uint32_t Of(std::string_view tag);
  const std::string& Tag(uint32_t id) const { return tags_[id]; }

 private:
  std::map<std::string, uint32_t, std::less<>> ids_;
  std::vector<std::string> tags_{std::string()};
};

struct KeyLine {
  uint32_t language;
  uint64_t code;
};

// A translation group as placing compares it.
struct GroupKeys {
  uint32_t main = LanguageIds::kNone;  // the main line's language
  std::vector<KeyLine> lines;          // the lines with a language, in order
};

uint64_t CodeHash(std::string_view code);

// Keys of a translation group (its language-independent lines left out).
void KeysOfTranslation(const LineGroup& translation, LanguageIds& ids, GroupKeys* keys);
// One key per line of a source group, untagged lines included.
void KeysOfSource(const LineGroup& source, LanguageIds& ids, std::vector<KeyLine>* keys);

// MatchGroup on the keys of a source group's `count` lines, line `i` of
// which `line_at(i)` gives.
template <typename LineAt>
GroupMatch JudgeKeysAt(uint32_t count, const LineAt& line_at, const GroupKeys& translation) {
  GroupMatch result;
  bool compared = false;
  for (uint32_t i = 0; i < count; ++i) {
    const KeyLine s = line_at(i);
    if (s.language == LanguageIds::kNone || s.language == translation.main) continue;
    compared = true;
    const KeyLine* same = nullptr;
    for (const KeyLine& t : translation.lines) {
      if (t.language == s.language) {
        same = &t;
        break;
      }
    }
    if (same == nullptr || same->code != s.code) {
      result.line = i;
      result.missing = same == nullptr;
      return result;
    }
  }
  result.kind = compared ? GroupMatch::Kind::kByContent : GroupMatch::Kind::kNothingToCompare;
  return result;
}

inline GroupMatch JudgeKeys(std::span<const KeyLine> source, const GroupKeys& translation) {
  return JudgeKeysAt(
      static_cast<uint32_t>(source.size()), [&](uint32_t i) { return source[i]; }, translation);
}

}  // namespace vox
