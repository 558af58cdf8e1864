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
  if (!tag.empty()) std::memcpy(p, tag.data(), tag.size());
  out.PutLineEnd(p + tag.size());
  out.Wrote(length + out.line_end_size());
  return length;
}

}  // namespace vox
