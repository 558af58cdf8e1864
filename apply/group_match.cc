#include "group_match.h"

namespace vox {

std::string_view TrimBlanks(std::string_view s) {
  size_t begin = 0;
  size_t end = s.size();
  while (begin < end && s[begin] == ' ') ++begin;
  while (end > begin && s[end - 1] == ' ') --end;
  return s.substr(begin, end - begin);
}

std::string_view MainLanguage(const LineGroup& translation) {
  for (const LineEntry& e : EntriesOf(translation))
    if (!e.tag.empty() && !SameTag(e.tag, kNeutralTag)) return e.tag;
  return {};
}

GroupMatch MatchGroup(const LineGroup& translation, std::string_view main_language,
                      std::span<const LineEntry> source) {
  GroupMatch result;
  bool compared = false;
  for (uint32_t i = 0; i < source.size(); ++i) {
    const LineEntry& s = source[i];
    if (s.tag.empty() || SameTag(s.tag, main_language)) continue;
    compared = true;
    const LineEntry* same_language = nullptr;
    for (const LineEntry& t : EntriesOf(translation)) {
      if (SameTag(t.tag, s.tag)) {
        same_language = &t;
        break;
      }
    }
    if (same_language == nullptr ||
        (same_language->code != s.code && TrimBlanks(same_language->code) != TrimBlanks(s.code))) {
      result.line = i;
      result.missing = same_language == nullptr;
      return result;
    }
  }
  result.kind = compared ? GroupMatch::Kind::kByContent : GroupMatch::Kind::kNothingToCompare;
  return result;
}

}  // namespace vox
