// A Disk for a dry run: everything is read as usual, nothing on disk is
// created, written, linked, renamed or removed. A file created for writing
// gets a descriptor of its own that takes every write and discards it; a
// creation that the real disk would refuse for want of access is refused.
#pragma once

#include <string>

#include "forwarding_disk.h"

namespace vox {

class DryRunDisk final : public ForwardingDisk {
 public:
  explicit DryRunDisk(Disk& inner) : ForwardingDisk(inner) {}

  int CreateExclusive(const std::string& path, uint32_t mode, Fd* fd) override;
  int Read(Fd fd, char* buffer, size_t size, size_t* got) override;
  int ReadAt(Fd fd, char* buffer, size_t size, uint64_t offset, size_t* got) override;
  int Write(Fd fd, const char* data, size_t size) override;
  int Close(Fd fd) override;
  int FdStat(Fd fd, FileStatus* status) override;
  int Link(const std::string& from, const std::string& to) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Unlink(const std::string& path) override;
  int ChangeMode(Fd fd, uint32_t mode) override;
  int ChangeOwner(Fd fd, uint32_t uid, uint32_t gid) override;

 private:
  // Descriptors handed out for files that were not created; far above any
  // that the system gives out.
  static constexpr Fd kFirstPretended = 1 << 30;
  static bool Pretended(Fd fd) { return fd >= kFirstPretended; }

  Fd next_pretended_ = kFirstPretended;
};

}  // namespace vox
