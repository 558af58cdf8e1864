// A Disk that passes every operation on and writes down which it was, so that
// a test can tell which operation the N-th one of a run is.
#pragma once

#include <cerrno>
#include <string>
#include <vector>

#include "disk.h"

namespace vox::reliability {

class RecordingDisk : public Disk {
 public:
  explicit RecordingDisk(Disk& inner) : inner_(inner) {}

  struct Call {
    DiskOp op;
    std::string path;  // empty for operations on a descriptor
  };
  const std::vector<Call>& calls() const { return calls_; }
  // "Rename .vox-1-2 -> A.PRG" for the `n`-th (1-based) call, "?" beyond.
  std::string Describe(size_t n) const;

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
  bool IsTerminal(Fd fd) override { return inner_.IsTerminal(fd); }

 private:
  void Note(DiskOp op, std::string path) { calls_.push_back({op, std::move(path)}); }
  static std::string OnFd(Fd fd) { return "fd " + std::to_string(fd); }

  Disk& inner_;
  std::vector<Call> calls_;
};

// A file system without hard links: every link fails with EXDEV.
class LinklessDisk : public RecordingDisk {
 public:
  using RecordingDisk::RecordingDisk;
  int Link(const std::string&, const std::string&) override { return EXDEV; }
};

}  // namespace vox::reliability
