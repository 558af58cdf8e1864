/*
 * Shrinks the size of each read before passing it on; Read and ReadAt share one cycle.
 */
#include "short_reads_disk.h"

#include <utility>

namespace vox {

ShortReadsDisk::ShortReadsDisk(Disk& inner, std::vector<size_t> sizes)
    : ForwardingDisk(inner), sizes_(std::move(sizes)) {
  // NextSize needs at least one size, and a read of 0 bytes would look like the end of the file.
  if (sizes_.empty()) sizes_.push_back(1);
  for (size_t& s : sizes_)
    if (s == 0) s = 1;
}

size_t ShortReadsDisk::NextSize(size_t wanted) {
  // With sizes 1 and 3, requests for 10 bytes become 1, 3, 1.
  const size_t size = sizes_[next_];
  next_ = (next_ + 1) % sizes_.size();
  return size < wanted ? size : wanted;
}

int ShortReadsDisk::Read(Fd fd, char* buffer, size_t size, size_t* got) {
  return inner_.Read(fd, buffer, NextSize(size), got);
}

int ShortReadsDisk::ReadAt(Fd fd, char* buffer, size_t size, uint64_t offset, size_t* got) {
  return inner_.ReadAt(fd, buffer, NextSize(size), offset, got);
}

}  // namespace vox
