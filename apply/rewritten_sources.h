// The sources rewritten so far in a run, so that no source is rewritten
// twice, whatever spelling or link names it: each by device and inode, and by
// size and modification time, since an inode freed by a replaced backup is
// given to the next new file (this run's or another's).
#pragma once

#include <cstdint>
#include <set>
#include <tuple>

#include "disk.h"

namespace vox {

class RewrittenSources {
 public:
  void Add(const FileStatus& status) { files_.insert(Key(status)); }
  bool Contains(const FileStatus& status) const { return files_.count(Key(status)) != 0; }

 private:
  using FileKey = std::tuple<FileId, uint64_t, int64_t>;
  static FileKey Key(const FileStatus& status) { return {status.id, status.size, status.mtime_ns}; }

  std::set<FileKey> files_;
};

}  // namespace vox
