// When a file counts as unchanged between two looks at it, for every reader
// that must notice another program's change: the same file (identity), of
// the same size, last modified at the same time.
#pragma once

#include <cstdint>
#include <tuple>

#include "disk.h"

namespace vox {

// What of a look at a file tells it unchanged, as one ordered value: for a
// set of files known by their state.
using FileStateKey = std::tuple<FileId, uint64_t, int64_t>;
inline FileStateKey StateKey(const FileStatus& status) {
  return {status.id, status.size, status.mtime_ns};
}

inline bool SameFileState(const FileStatus& a, const FileStatus& b) {
  return StateKey(a) == StateKey(b);
}

}  // namespace vox
