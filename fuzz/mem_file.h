// An anonymous in-memory file (memfd) for feeding bytes to a reader and for
// catching what a writer wrote.
#pragma once

#include <string>
#include <string_view>

#include "disk.h"

namespace vox::fuzz {

class MemFile {
 public:
  // A new file holding `content`, positioned at its start.
  explicit MemFile(std::string_view content = {});
  ~MemFile();
  MemFile(const MemFile&) = delete;
  MemFile& operator=(const MemFile&) = delete;

  Fd fd() const { return fd_; }
  // The whole content as it is now.
  std::string Contents() const;

 private:
  Fd fd_;
};

}  // namespace vox::fuzz
