#include "write_active.h"

#include "tagged_line.h"

namespace vox {

using namespace write_active_detail;

bool WriteActiveShifts(const LineGroup& group, std::string_view tag) {
  if (group.IsEmpty()) return false;
  return LayOut(group, tag.substr(0, kTagCapacity), 0).shifted;
}

size_t WriteActive(LineGroup& group, LineSink& out, std::string_view tag) {
  if (group.IsEmpty()) return 0;
  tag = tag.substr(0, kTagCapacity);
  // The usual group in one pass; the others, and whatever that pass put
  // into the buffer, by the layout.
  ActiveFacts facts;
  size_t longest = 0;
  if (WriteUnshifted(group, out, tag, &facts, &longest)) return longest;
  return WriteLaidOut(group, out, tag, LayOut(group, tag, out.line_end_size()));
}

}  // namespace vox
