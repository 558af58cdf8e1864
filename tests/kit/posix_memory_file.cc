// MemoryFile on POSIX systems: an anonymous memory file (memfd).
#include <sys/mman.h>
#include <unistd.h>

#include <stdexcept>

#include "memory_file.h"

namespace vox::test {

MemoryFile::MemoryFile(std::string_view content) : fd_(::memfd_create("vox-test", MFD_CLOEXEC)) {
  if (fd_ < 0) throw std::runtime_error("memfd_create failed");
  Fill(content);
}

void MemoryFile::Fill(std::string_view content) const {
  if (RealDisk().Write(fd_, content.data(), content.size()) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0)
    throw std::runtime_error("cannot fill a memory file");
}

}  // namespace vox::test
