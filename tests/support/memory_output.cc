/*
 * Lets an OutputFile write to an anonymous memory file and reads the bytes back through the same
 * descriptor.
 */
#include "memory_output.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

namespace vox::testing {

MemoryOutput::MemoryOutput(LineEnd end) : fd_(::memfd_create("vox-test-output", MFD_CLOEXEC)) {
  if (fd_ < 0) throw std::runtime_error("memfd_create failed");
  file_ = new OutputFile(RealDisk(), fd_, end);
}

MemoryOutput::~MemoryOutput() {
  // Deleted first, while the descriptor it was given is still open.
  delete file_;
  ::close(fd_);
}

std::string MemoryOutput::Contents() {
  file_->Flush();
  struct stat st;
  ::fstat(fd_, &st);
  std::string bytes(static_cast<size_t>(st.st_size), '\0');
  // pread leaves the file offset alone, so later writes go on where they were.
  if (!bytes.empty() && ::pread(fd_, bytes.data(), bytes.size(), 0) < 0) bytes.clear();
  return bytes;
}

}  // namespace vox::testing
