// The extractor's writer: the groups of a translation file.
#pragma once

#include <cstddef>
#include <cstdint>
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

// Writes the groups of one source: each group's header and lines, the
// line end's bytes and the last header kept from one group to the next.
class TranslationWriter {
 public:
  TranslationWriter(LineSink& out, const TranslationWriting& how);

  // Writes the group header and the group's lines, and empties the group.
  // Returns whether anything was written: not for an empty group, nor for
  // one that /NEW leaves out (a single line is never left out).
  bool Write(LineGroup& group);

 private:
  LineSink& out_;
  TranslationWriting how_;
  GroupHeaderWriter headers_;
  // The line end, kept in registers from line to line.
  LineSink::EndMove end_;
};

// The same for a group on its own.
inline bool WriteForTranslation(LineGroup& group, LineSink& out, const TranslationWriting& how) {
  return TranslationWriter(out, how).Write(group);
}

}  // namespace vox
