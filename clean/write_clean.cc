#include "line_group.h"
#include "output_file.h"

namespace vox {

void LineGroup::WriteClean(OutputFile& out, std::string_view tag) {
  if (count_ == 0) return;
  tag = tag.substr(0, kTagCapacity);
  // The line of the language; a group without one yields its first line.
  uint32_t chosen = 0;
  for (uint32_t i = 0; i < count_; ++i) {
    if (SameTag(entries_[i].tag, tag)) {
      chosen = i;
      break;
    }
  }
  out.WriteLine(entries_[chosen].code);
  count_ = 0;
}

}  // namespace vox
