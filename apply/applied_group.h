// What a matched group becomes in the source: the source group's lines as
// the source holds them now, with the translated line in the section's
// language added or put in place of the one there.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "line_group.h"

namespace vox {

// The index of the source line that a translation's main line was extracted
// from: `in_language`, the index of the line in the section's language (the
// group's count when it has none), else the group's first line.
inline uint32_t TranslatedFrom(const LineGroup& source, uint32_t in_language) {
  return in_language < source.count() ? in_language : 0;
}

// The language a source group has active: its first line's tag (a group's
// first line is its active one); `otherwise` when that line has none.
std::string_view ActiveLanguage(const LineGroup& source, std::string_view otherwise);

// An active first line without an annotation is the line of `plain_language`,
// the language a source is taken to be written in where it names none: it
// gets that tag (unless the group holds a line of it already), so that a
// line in another language is added beside it and one in that language
// replaces it. The tag views `plain_language`, which must outlive the group's
// use. True when the line was tagged.
bool TagPlainFirstLine(LineGroup& source, std::string_view plain_language);

// Puts `translated` into `source` as its line in the section's language, whose
// index is `in_language` (the count when there is none): in place of that
// line, or of a first line without a tag, else as the first line. Its code
// keeps the leading blanks and tabs of the source line it was translated
// from and loses its own. `scratch` holds the new code; the line views it and
// the translated line's tag, which must outlive the group's use. Lines moved
// down for a new first line view the texts of the line before them, valid
// until the group's entries are filled again.
void PutTranslatedLine(LineGroup& source, uint32_t in_language, const LineEntry& translated,
                       std::string* scratch);

}  // namespace vox
