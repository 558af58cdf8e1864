// The extractor's writer: one group of a translation file.
#pragma once

#include <string_view>

#include "group_header.h"
#include "line_group.h"
#include "line_sink.h"
#include "tagged_line.h"

namespace vox {

struct TranslationWriting {
  TranslationWriting(std::string_view target, bool add, bool add_new)
      : tag(target), wanted(target), neutral_line(add), only_new(add_new) {}

  std::string_view tag;  // the target language, the main line's tag
  WantedTag wanted;      // `tag`, to find the group's line in it
  bool neutral_line;     // /ADD: the main line once more, marked VOX(), in front
  bool only_new;         // /NEW: leave out a group that already has a line in `tag`
};

// Writes the group header (by `headers`, which writes all of one file's)
// and the group's lines, and empties the group. Returns whether anything
// was written: not for an empty group, nor for one that /NEW leaves out (a
// single line is never left out).
bool WriteForTranslation(LineGroup& group, LineSink& out, const TranslationWriting& how,
                         GroupHeaderWriter& headers);
// The same for a group on its own.
inline bool WriteForTranslation(LineGroup& group, LineSink& out, const TranslationWriting& how) {
  GroupHeaderWriter headers;
  return WriteForTranslation(group, out, how, headers);
}

}  // namespace vox
