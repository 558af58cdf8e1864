#include "write_clean.h"

namespace vox {

void WriteClean(LineGroup& group, LineSink& out, std::string_view tag) {
  if (group.IsEmpty()) return;
  // The line of the language; a group without one yields its first line.
  uint32_t chosen = group.IndexOfTag(tag);
  if (chosen == group.count()) chosen = 0;
  out.WriteLine(group.entry(chosen).code);
  group.Clear();
}

}  // namespace vox
