// A Disk that passes every operation on to another Disk: the base of disks
// that change only a few operations, and of disks that watch or fail every one
// of them through a single hook.
#pragma once

#include <string>

#include "disk.h"

namespace vox {

// One operation as the hook sees it.
struct DiskCall {
  DiskOp op;
  const std::string& path;        // empty for operations on a descriptor
  const std::string& other_path;  // the second path of Link and Rename, else empty
  Fd fd;                          // the descriptor operated on, else -1
};

class ForwardingDisk : public Disk {
 public:
  explicit ForwardingDisk(Disk& inner) : inner_(inner) {}

  int OpenRead(const std::string& path, Fd* fd) override;
  int CreateExclusive(const std::string& path, mode_t mode, Fd* fd) override;
  int Read(Fd fd, char* buffer, size_t size, size_t* got) override;
  int ReadAt(Fd fd, char* buffer, size_t size, uint64_t offset, size_t* got) override;
  int Write(Fd fd, const char* data, size_t size) override;
  int Close(Fd fd) override;
  int Stat(const std::string& path, FileStatus* status) override;
  int LinkStat(const std::string& path, FileStatus* status) override;
  int FdStat(Fd fd, FileStatus* status) override;
  int ReadLink(const std::string& path, std::string* target) override;
  int ListDirectory(const std::string& dir, std::vector<std::string>* names) override;
  int Link(const std::string& from, const std::string& to) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Unlink(const std::string& path) override;
  int ChangeMode(Fd fd, mode_t mode) override;
  int ChangeOwner(Fd fd, uid_t uid, gid_t gid) override;
  int Access(const std::string& path, int how) override;
  bool IsTerminal(Fd fd) override;

 protected:
  // Sees each operation that this class passes on, before it does; a nonzero
  // errno fails the operation instead, which then has no effect. Only a failed
  // Close is still passed on, so that it releases the descriptor, as close(2)
  // does whatever it reports. IsTerminal is a question, not an operation: it
  // is not shown. An override that calls `inner_` itself is not shown either.
  virtual int Intercept(const DiskCall& call);

  Disk& inner_;
};

}  // namespace vox
