// An OutputFile whose bytes a test can read back (an in-memory file).
#pragma once

#include <string>

#include "output_file.h"

namespace vox::testing {

class MemoryOutput {
 public:
  explicit MemoryOutput(LineEnd end = LineEnd::kCrLf);
  ~MemoryOutput();
  MemoryOutput(const MemoryOutput&) = delete;
  MemoryOutput& operator=(const MemoryOutput&) = delete;

  OutputFile& file() { return *file_; }
  operator OutputFile&() { return *file_; }
  // Everything written so far (flushes first).
  std::string Contents();

 private:
  int fd_;
  OutputFile* file_;
};

}  // namespace vox::testing
