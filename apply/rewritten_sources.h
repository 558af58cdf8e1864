// The sources rewritten so far in a run, so that no source is rewritten
// twice, whatever spelling or link names it. A source's previous file is
// known by device and inode and by its size and modification time as well:
// it lives on as a backup, and once another rewrite replaces that backup its
// inode is given to the next new file (this run's or another's). The new
// file stays the source's for the rest of the run, and its time may still
// change when it is closed (Windows): it is known by device and inode.
#pragma once

#include <set>

#include "disk.h"
#include "file_state.h"

namespace vox {

class RewrittenSources {
 public:
  void Add(const FileStatus& before, const FileStatus& after) {
    previous_.insert(StateKey(before));
    rewritten_.insert(after.id);
  }
  bool Contains(const FileStatus& status) const {
    return rewritten_.contains(status.id) || previous_.contains(StateKey(status));
  }

 private:
  std::set<FileStateKey> previous_;
  std::set<FileId> rewritten_;
};

}  // namespace vox
