// What a matched group becomes in the source: the source group's lines as
// the source holds them now, with the translated line in the section's
// language added or put in place of the one there.
#pragma once

#include <string>
#include <string_view>

#include "line_group.h"

namespace vox {

// The index of the source line that a translation's main line was extracted
// from: the line in the section's language, else the group's first line.
uint32_t TranslatedFrom(const LineGroup& source, std::string_view section_language);

// The language a source group has active: its first line's tag (a group's
// first line is its active one); `otherwise` when that line has none.
std::string_view ActiveLanguage(const LineGroup& source, std::string_view otherwise);

// Puts `translated` into `source` as its line in `section_language`: in place
// of the line there, or of a first line without a tag, else as the first
// line. Its code keeps the leading blanks of the source line it was
// translated from and loses its own. `scratch` holds the new code.
void PutTranslatedLine(LineGroup& source, const LineEntry& translated,
                       std::string_view section_language, std::string* scratch);

}  // namespace vox
