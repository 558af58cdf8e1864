// An OutputFile whose bytes a test reads back: it writes into a MemoryFile.
#pragma once

#include <string>

#include "memory_file.h"
#include "output_file.h"

namespace vox::test {

class MemoryOutput {
 public:
  explicit MemoryOutput(LineEnd end = LineEnd::kCrLf) : file_(RealDisk(), memory_.fd(), end) {}

  OutputFile& file() { return file_; }
  operator OutputFile&() { return file_; }
  // Everything written so far (flushes first).
  std::string Contents() {
    file_.Flush();
    return memory_.Contents();
  }

 private:
  MemoryFile memory_;  // outlives the OutputFile, which flushes into it at its end
  OutputFile file_;
};

}  // namespace vox::test
