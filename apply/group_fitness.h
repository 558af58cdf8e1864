// Whether a group of a translation file can be applied, judged from the
// group alone as it was read: the one rule every reading of a section uses.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "translation_file.h"

namespace vox {

// Why a group is not applied: the translation-file line at fault and what is
// wrong there; no `why` when it can be applied.
struct GroupFault {
  uint64_t line = 0;
  std::string why;
  explicit operator bool() const { return !why.empty(); }
};

// A line that the sources' code page (`text.page`) cannot hold.
GroupFault UnconvertibleLine(const TranslationGroup& group, const TranslationText& text);
// What keeps the group from being applied by its content, for a section in
// `section_language` (empty: each group's main line tells); an unconvertible
// line first.
GroupFault UnfitToMatch(const TranslationGroup& group, std::string_view section_language,
                        const TranslationText& text);

// The usual group's answer of UnfitToMatch, in line and without building
// a fault: true when it is surely fit (no line makes it unfit, and its line
// in `section_language` loses no text); false when UnfitToMatch must tell.
inline bool SurelyFitToMatch(const TranslationGroup& group, std::string_view section_language) {
  if (group.HasUnfitLine() || section_language.empty()) return false;
  const uint32_t main = group.lines.IndexOfTag(section_language);
  return main < group.lines.count() && !group.lines.entry(main).hides_text;
}

}  // namespace vox
