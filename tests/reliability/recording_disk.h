// A Disk that passes every operation on and writes down which it was, so that
// a test can tell which operation the N-th one of a run is.
#pragma once

#include <cerrno>
#include <string>
#include <vector>

#include "intercepting_disk.h"

namespace vox::reliability {

class RecordingDisk : public InterceptingDisk {
 public:
  explicit RecordingDisk(Disk& inner) : InterceptingDisk(inner) {}

  struct Call {
    DiskOp op;
    std::string path;  // empty for operations on a descriptor
  };
  const std::vector<Call>& calls() const { return calls_; }
  // "Rename .vox-1-2 -> A.PRG" for the `n`-th (1-based) call, "?" beyond.
  std::string Describe(size_t n) const;

 private:
  int Intercept(const DiskCall& call) override;

  std::vector<Call> calls_;
};

// A file system without hard links: every link fails with EXDEV.
class LinklessDisk : public RecordingDisk {
 public:
  using RecordingDisk::RecordingDisk;
  int Link(const std::string&, const std::string&) override { return EXDEV; }
};

}  // namespace vox::reliability
