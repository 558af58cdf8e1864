#include "group_match.h"

namespace vox {

std::string_view TrimBlanks(std::string_view s) {
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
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
    if (same_language == nullptr || TrimBlanks(same_language->code) != TrimBlanks(s.code)) {
      result.line = i;
      result.missing = same_language == nullptr;
      return result;
    }
  }
  result.kind = compared ? GroupMatch::Kind::kByContent : GroupMatch::Kind::kNothingToCompare;
  return result;
}

}  // namespace vox
