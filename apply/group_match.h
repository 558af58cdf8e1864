// Whether a group of a translation file applies to a group of its source as
// the source holds it now: every line of the translation group, except the
// lines in the section's language and the language-independent ones, stands
// in the source group under its own tag with the same code, compared without
// leading and trailing blanks and tabs. The source group may hold more lines
// (languages added since): they stay.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "line_group.h"

namespace vox {

// `s` without its leading and trailing blanks and tabs.
std::string_view TrimBlanks(std::string_view s);

// The language of a translation group's main line: the tag of its first line
// that is not language-independent; empty when there is none.
std::string_view MainLanguage(const LineGroup& translation);

// Whether a translation line takes part in the comparison: it is neither in
// the section's language nor language-independent.
inline bool IsCompared(const LineEntry& line, std::string_view section_language) {
  return !line.tag.empty() && !SameTag(line.tag, kNeutralTag) &&
         !SameTag(line.tag, section_language);
}

struct GroupMatch {
  enum class Kind {
    kNone,              // the groups differ: see the fields below
    kByContent,         // every translation line that counts stands in the source group
    kNothingToCompare,  // the translation group holds no line that counts
  };
  Kind kind = Kind::kNone;
  uint32_t line = 0;         // kNone: index of the translation line the source does not hold
  bool missing = false;      // kNone: the source group holds no line of its language
  uint32_t source_line = 0;  // kNone, not missing: index of the source line that differs
};

GroupMatch MatchGroup(const LineGroup& translation, std::string_view section_language,
                      std::span<const LineEntry> source);

// The entries of a group, in order.
inline std::span<const LineEntry> EntriesOf(const LineGroup& group) {
  return group.IsEmpty() ? std::span<const LineEntry>()
                         : std::span<const LineEntry>(&group.entry(0), group.count());
}

}  // namespace vox
