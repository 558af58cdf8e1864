// The cleaner's writer: of a line group, the one line of the language.
#pragma once

#include <cstdint>
#include <string_view>

#include "always_inline.h"
#include "line_group.h"
#include "line_sink.h"
#include "tagged_line.h"

namespace vox {

// Writes the code of the line of `tag` (else of the first line) and empties
// the group; an empty group writes nothing.
VOX_ALWAYS_INLINE void WriteClean(LineGroup& group, LineSink& out, const WantedTag& tag) {
  const uint32_t count = group.count();
  if (count == 0) return;
  // The line of the language; a group without one yields its first line.
  uint32_t chosen = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (tag.Matches(group.entry(i).tag)) {
      chosen = i;
      break;
    }
  }
  out.WriteLine(group.entry(chosen).code);
  group.Clear();
}

inline void WriteClean(LineGroup& group, LineSink& out, std::string_view tag) {
  WriteClean(group, out, WantedTag(tag));
}

}  // namespace vox
