// An unnamed file that the system keeps in memory: bytes to feed a reader
// through its descriptor, or what a writer wrote there, read back.
#pragma once

#include <string>
#include <string_view>

#include "disk.h"

namespace vox::test {

class MemoryFile {
 public:
  // A new file holding `content`, positioned at its start. Throws
  // std::runtime_error when the system gives none.
  explicit MemoryFile(std::string_view content = {});
  ~MemoryFile();
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  Fd fd() const { return fd_; }
  // The whole content as it is now, whatever the position.
  std::string Contents() const;

 private:
  // Fills the new file and puts its position back at the start.
  void Fill(std::string_view content) const;

  Fd fd_;
};

}  // namespace vox::test
