// A Disk whose every Read and ReadAt returns at most a few bytes, to reach
// every buffer edge of a reader: the sizes cycle through those given (a size
// of 0 counts as 1).
#pragma once

#include <cstdint>
#include <vector>

#include "disk.h"
#include "forwarding_disk.h"

namespace vox {

class ShortReadsDisk : public ForwardingDisk {
 public:
  ShortReadsDisk(Disk& inner, std::vector<size_t> sizes);

  int Read(Fd fd, char* buffer, size_t size, size_t* got) override;
  int ReadAt(Fd fd, char* buffer, size_t size, uint64_t offset, size_t* got) override;

 private:
  size_t NextSize(size_t wanted);

  std::vector<size_t> sizes_;
  size_t next_ = 0;
};

}  // namespace vox
