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
  uint32_t main = LanguageIds::kNone;  // the section's language
  std::vector<KeyLine> lines;          // the lines that are compared, in order
  std::vector<uint32_t> entries;       // the index in the group of each of them
};

uint64_t CodeHash(std::string_view code);

// Keys of a translation group applied for `section_language`.
void KeysOfTranslation(const LineGroup& translation, std::string_view section_language,
                       LanguageIds& ids, GroupKeys* keys);
// One key per line of a source group, untagged lines included.
void KeysOfSource(const LineGroup& source, LanguageIds& ids, std::vector<KeyLine>* keys);

// MatchGroup on the keys of a source group's `count` lines, line `i` of
// which `line_at(i)` gives.
template <typename LineAt>
GroupMatch JudgeKeysAt(uint32_t count, const LineAt& line_at, const GroupKeys& translation) {
  GroupMatch result;
  for (size_t k = 0; k < translation.lines.size(); ++k) {
    const KeyLine& t = translation.lines[k];
    uint32_t s = 0;
    while (s < count && line_at(s).language != t.language) ++s;
    if (s == count || line_at(s).code != t.code) {
      result.line = translation.entries[k];
      result.missing = s == count;
      result.source_line = s;
      return result;
    }
  }
  result.kind = translation.lines.empty() ? GroupMatch::Kind::kNothingToCompare
                                          : GroupMatch::Kind::kByContent;
  return result;
}

// Whether a source group holds a line of the translation that is compared
// (same language, same code): it is then the group the translation was made
// from, changed since, rather than another one.
inline bool SharesALine(std::span<const KeyLine> source, const GroupKeys& translation) {
  for (const KeyLine& t : translation.lines)
    for (const KeyLine& s : source)
      if (s.language == t.language && s.code == t.code) return true;
  return false;
}

inline GroupMatch JudgeKeys(std::span<const KeyLine> source, const GroupKeys& translation) {
  return JudgeKeysAt(
      static_cast<uint32_t>(source.size()), [&](uint32_t i) { return source[i]; }, translation);
}

}  // namespace vox
