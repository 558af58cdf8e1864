// The sources rewritten so far in a run, by device and inode, so that no
// source is rewritten twice, whatever spelling or link names it.
#pragma once

#include <set>
#include <utility>

#include "disk.h"

namespace vox {

class RewrittenSources {
 public:
  void Add(const FileStatus& status) { ids_.insert(status.id); }
  bool Contains(const FileStatus& status) const { return ids_.count(status.id) != 0; }

 private:
  std::set<FileId> ids_;
};

}  // namespace vox
