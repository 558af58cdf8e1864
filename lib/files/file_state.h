// When a file counts as unchanged between two looks at it, for every reader
// that must notice another program's change: the same file (identity), of
// the same size, last modified at the same time.
#pragma once

#include "disk.h"

namespace vox {

inline bool SameFileState(const FileStatus& a, const FileStatus& b) {
  return a.id == b.id && a.size == b.size && a.mtime_ns == b.mtime_ns;
}

}  // namespace vox
