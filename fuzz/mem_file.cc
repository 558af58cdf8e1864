/*
 * Keeps bytes in an anonymous memfd: the constructor fills and rewinds it, and Contents() reads it
 * back whole. A failed call on the way ends in FUZZ_CHECK.
 */
#include "mem_file.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fuzz_check.h"

namespace vox::fuzz {

MemFile::MemFile(std::string_view content) : fd_(::memfd_create("vox-fuzz", MFD_CLOEXEC)) {
  FUZZ_CHECK(fd_ >= 0, "memfd_create");
  size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = ::write(fd_, content.data() + done, content.size() - done);
    FUZZ_CHECK(n > 0, "write to memfd");
    done += static_cast<size_t>(n);
  }
  // The writes left the offset at the end, where a reader would see no bytes.
  FUZZ_CHECK(::lseek(fd_, 0, SEEK_SET) == 0, "lseek memfd");
}

MemFile::~MemFile() { ::close(fd_); }

std::string MemFile::Contents() const {
  struct stat st;
  FUZZ_CHECK(::fstat(fd_, &st) == 0, "fstat memfd");
  std::string bytes(static_cast<size_t>(st.st_size), '\0');
  size_t done = 0;
  while (done < bytes.size()) {
    // pread leaves the offset alone, so whoever uses fd() goes on undisturbed.
    const ssize_t n =
        ::pread(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    FUZZ_CHECK(n > 0, "pread memfd");
    done += static_cast<size_t>(n);
  }
  return bytes;
}

}  // namespace vox::fuzz
