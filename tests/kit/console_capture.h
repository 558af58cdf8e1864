// Catches what an in-process run writes on its console, descriptor 2.
#pragma once

#include <string>

#include "memory_file.h"

namespace vox {

class ConsoleCapture {
 public:
  ConsoleCapture();  // descriptor 2 now writes into a memory file
  ~ConsoleCapture();
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;

  // Gives descriptor 2 back and returns everything written meanwhile.
  std::string Finish();

 private:
  test::MemoryFile file_;
  int saved_ = -1;
  std::string text_;
};

}  // namespace vox
