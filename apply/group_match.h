// Whether a group of a translation file stands for a group of its source as
// the source holds it now: every line of the source group, except the one in
// the language of the translation's main line and one without a tag, stands
// in the translation group under its own tag with the same code, compared
// without leading and trailing blanks. The main line is the translator's and
// is never compared; the translation may hold languages the source lacks.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "line_group.h"

namespace vox {

// `s` without its leading and trailing blanks.
std::string_view TrimBlanks(std::string_view s);

// The language of a translation group's main line: the tag of its first line
// that is not language-independent; empty when there is none.
std::string_view MainLanguage(const LineGroup& translation);

struct GroupMatch {
  enum class Kind {
    kNone,              // the groups differ: see `line` and `missing`
    kByContent,         // every source line that counts was found in the translation
    kNothingToCompare,  // the source group holds no line that counts
  };
  Kind kind = Kind::kNone;
  uint32_t line = 0;     // kNone: index of the source line that differs
  bool missing = false;  // kNone: its language is not in the translation at all
};

GroupMatch MatchGroup(const LineGroup& translation, std::string_view main_language,
                      std::span<const LineEntry> source);

// The entries of a group, in order.
inline std::span<const LineEntry> EntriesOf(const LineGroup& group) {
  return group.IsEmpty() ? std::span<const LineEntry>()
                         : std::span<const LineEntry>(&group.entry(0), group.count());
}

}  // namespace vox
