#include "line_group.h"
#include "output_file.h"

namespace vox {

void LineGroup::WriteClean(OutputFile& out, std::string_view tag) {
  if (count_ == 0) return;
  // The line of the language; a group without one yields its first line.
  uint32_t chosen = IndexOfTag(tag);
  if (chosen == count_) chosen = 0;
  out.WriteLine(entries_[chosen].code);
  count_ = 0;
}

}  // namespace vox
