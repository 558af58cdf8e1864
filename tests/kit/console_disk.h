// The real disk with the console kept in memory: what a program writes on
// standard output and on standard error goes into `out` and `err`. Standard
// error is a terminal; standard output is one or not, as a test asks, and has
// the identity of a chosen file or none. Failures are planned through
// FaultyDisk.
#pragma once

#include <string>

#include "faulty_disk.h"

namespace vox::test {

class ConsoleDisk : public FaultyDisk {
 public:
  ConsoleDisk() : FaultyDisk(RealDisk()) {}

  std::string out;
  std::string err;      // standard error, its lines ended in LF
  std::string err_raw;  // standard error as written
  std::string screen;   // both, in the order they were written, as on a shared screen
  bool stdout_is_terminal = true;
  std::string stdout_file;  // standard output's identity is this file's; none when empty
  int stdout_error = 0;     // every write to standard output fails so

  // Forgets what was written so far.
  void ClearOutputs() {
    out.clear();
    err.clear();
    err_raw.clear();
    screen.clear();
  }

  int Write(Fd fd, const char* data, size_t size) override;
  bool IsTerminal(Fd fd) override;
  int FdStat(Fd fd, FileStatus* status) override;
};

}  // namespace vox::test
