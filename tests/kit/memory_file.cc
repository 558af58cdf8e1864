/*
 * Reads a memory file back in chunks, each at the offset given by the bytes gathered so far, until
 * a read yields none.
 */
#include "memory_file.h"

#include <stdexcept>

namespace vox::test {

MemoryFile::~MemoryFile() { RealDisk().Close(fd_); }

std::string MemoryFile::Contents() const {
  std::string bytes;
  char buffer[65536];
  for (;;) {
    size_t got = 0;
    if (RealDisk().ReadAt(fd_, buffer, sizeof buffer, bytes.size(), &got) != 0)
      throw std::runtime_error("cannot read a memory file");
    if (got == 0) return bytes;
    bytes.append(buffer, got);
  }
}

}  // namespace vox::test
