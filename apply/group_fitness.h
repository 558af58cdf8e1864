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

}  // namespace vox
