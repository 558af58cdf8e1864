// One annotated line written in one piece: an optional first character, the
// code, the separator and the tag, then the line end.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "line_sink.h"
#include "text.h"

namespace vox {

// Returns the length of the line, its line end not counted. `first` 0 means
// none.
inline size_t WriteTaggedLine(LineSink& out, char first, std::string_view code,
                              std::string_view tag) {
  const size_t length = (first != 0 ? 1 : 0) + code.size() + kSeparator.size() + tag.size();
  char* p = out.Room(length + out.line_end_size());
  if (first != 0) *p++ = first;
  if (!code.empty()) std::memcpy(p, code.data(), code.size());
  p += code.size();
  std::memcpy(p, kSeparator.data(), kSeparator.size());
  p += kSeparator.size();
  // A tag of four to eight characters (the usual "VOX(cc)") in two
  // overlapping copies of four, without a call.
  const size_t tag_size = tag.size();
  if (tag_size >= 4 && tag_size <= 8) {
    std::memcpy(p, tag.data(), 4);
    std::memcpy(p + tag_size - 4, tag.data() + tag_size - 4, 4);
  } else if (tag_size != 0) {
    std::memcpy(p, tag.data(), tag_size);
  }
  out.PutLineEnd(p + tag_size);
  out.Wrote(length + out.line_end_size());
  return length;
}

}  // namespace vox
