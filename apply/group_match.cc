/*
 * Checks a translation group against a source group tag by tag, stopping at the first line that
 * fails.
 */
#include "group_match.h"

namespace vox {

std::string_view TrimBlanks(std::string_view s) {
  size_t begin = 0;
  size_t end = s.size();
  while (begin < end && IsBlankOrTab(s[begin])) ++begin;
  while (end > begin && IsBlankOrTab(s[end - 1])) --end;
  // For text of only blanks, begin has reached end, so the view is empty.
  return s.substr(begin, end - begin);
}

std::string_view MainLanguage(const LineGroup& translation) {
  for (const LineEntry& e : EntriesOf(translation))
    if (!e.tag.empty() && !SameTag(e.tag, kNeutralTag)) return e.tag;
  return {};
}

GroupMatch MatchGroup(const LineGroup& translation, std::string_view section_language,
                      std::span<const LineEntry> source) {
  GroupMatch result;
  bool compared = false;
  const std::span<const LineEntry> lines = EntriesOf(translation);
  for (uint32_t i = 0; i < lines.size(); ++i) {
    const LineEntry& t = lines[i];
    if (!IsCompared(t, section_language)) continue;
    compared = true;
    // Only the first source line with this tag is judged; a later one with the same tag cannot
    // make up for different code.
    uint32_t s = 0;
    while (s < source.size() && !SameTag(source[s].tag, t.tag)) ++s;
    if (s == source.size() ||
        (source[s].code != t.code && TrimBlanks(source[s].code) != TrimBlanks(t.code))) {
      result.line = i;
      result.missing = s == source.size();
      // When the tag is missing this equals source.size(), so it is no valid index.
      result.source_line = s;
      return result;
    }
  }
  result.kind = compared ? GroupMatch::Kind::kByContent : GroupMatch::Kind::kNothingToCompare;
  return result;
}

}  // namespace vox
