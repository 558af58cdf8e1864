// A Disk that shows every operation to one hook before it passes it on:
// the base of the test disks that watch, count or fail operations.
#pragma once

#include <string>

#include "forwarding_disk.h"

namespace vox {

// The kinds of operation, used by test disks to pick one to fail.
enum class DiskOp {
  kOpenRead,
  kCreateExclusive,
  kRead,
  kReadAt,
  kWrite,
  kClose,
  kStat,
  kLinkStat,
  kFdStat,
  kReadLink,
  kListDirectory,
  kLink,
  kRename,
  kUnlink,
  kChangeMode,
  kChangeOwner,
  kAccess,
  kLock,
};
const char* DiskOpName(DiskOp op);

// One operation as the hook sees it.
struct DiskCall {
  DiskOp op;
  const std::string& path;        // empty for operations on a descriptor
  const std::string& other_path;  // the second path of Link and Rename, else empty
  Fd fd;                          // the descriptor operated on, else -1
};

class InterceptingDisk : public ForwardingDisk {
 public:
  explicit InterceptingDisk(Disk& inner) : ForwardingDisk(inner) {}

  int OpenRead(const std::string& path, Fd* fd) override;
  int CreateExclusive(const std::string& path, uint32_t mode, Fd* fd) override;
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
  int ChangeMode(Fd fd, uint32_t mode) override;
  int ChangeOwner(Fd fd, uint32_t uid, uint32_t gid) override;
  int Access(const std::string& path, AccessWanted how) override;
  int Lock(Fd fd, bool wait) override;

 protected:
  // Sees each operation that this class passes on, before it does; a nonzero
  // errno fails the operation instead, which then has no effect. Only a failed
  // Close is still passed on, so that it releases the descriptor, as close(2)
  // does whatever it reports. IsTerminal is a question, not an operation: it
  // is not shown. An override that calls `inner_` itself is not shown either.
  virtual int Intercept(const DiskCall& call) = 0;
};

}  // namespace vox
