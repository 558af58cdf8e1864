// A disk for the fuzz targets that keeps a program run inside the current
// directory and catches its console and standard output.
#pragma once

#include <string>

#include "console_disk.h"

namespace vox::fuzz {

// The real disk; every path that could lead out of the current directory
// (an absolute path, a ".." component) is refused with EACCES. Standard
// output is no terminal and has no identity, so the listing programs write
// their result there; it and standard error are kept in memory.
class SandboxDisk : public test::ConsoleDisk {
 public:
  SandboxDisk();

  const std::string& standard_output() const { return out; }
  const std::string& console() const { return err; }
};

// The path stays below the current directory (no "/" at its start, no ".."
// component).
bool StaysInside(const std::string& path);

}  // namespace vox::fuzz
