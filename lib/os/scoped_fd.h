// Closes a descriptor opened through a Disk when it goes out of scope, also
// when a run is cut short by an exception.
#pragma once

#include "disk.h"

namespace vox {

class ScopedFd {
 public:
  ScopedFd(Disk& disk, Fd fd) : disk_(disk), fd_(fd) {}
  ~ScopedFd() {
    if (fd_ >= 0) disk_.Close(fd_);
  }
  ScopedFd(const ScopedFd&) = delete;
  ScopedFd& operator=(const ScopedFd&) = delete;

  // Closes now and returns the result.
  int Close() {
    const int error = disk_.Close(fd_);
    fd_ = -1;
    return error;
  }

 private:
  Disk& disk_;
  Fd fd_;
};

}  // namespace vox
