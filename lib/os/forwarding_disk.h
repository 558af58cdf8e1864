// A Disk that passes every operation on to another Disk: the base of disks
// that change only a few operations.
#pragma once

#include <string>
#include <vector>

#include "disk.h"

namespace vox {

// Each override hands its arguments to the inner disk and returns that result untouched, so the
// errno values and descriptors a caller sees are the inner disk's own. A derived class overrides
// just the operations it changes. The inner disk is held by reference and not deleted here, so it
// must outlive this object.
class ForwardingDisk : public Disk {
 public:
  explicit ForwardingDisk(Disk& inner) : inner_(inner) {}

  int OpenRead(const std::string& path, Fd* fd) override { return inner_.OpenRead(path, fd); }
  int CreateExclusive(const std::string& path, uint32_t mode, Fd* fd) override {
    return inner_.CreateExclusive(path, mode, fd);
  }
  int Read(Fd fd, char* buffer, size_t size, size_t* got) override {
    return inner_.Read(fd, buffer, size, got);
  }
  int ReadAt(Fd fd, char* buffer, size_t size, uint64_t offset, size_t* got) override {
    return inner_.ReadAt(fd, buffer, size, offset, got);
  }
  int Write(Fd fd, const char* data, size_t size) override { return inner_.Write(fd, data, size); }
  int Close(Fd fd) override { return inner_.Close(fd); }
  int Stat(const std::string& path, FileStatus* status) override {
    return inner_.Stat(path, status);
  }
  int LinkStat(const std::string& path, FileStatus* status) override {
    return inner_.LinkStat(path, status);
  }
  int FdStat(Fd fd, FileStatus* status) override { return inner_.FdStat(fd, status); }
  int ReadLink(const std::string& path, std::string* target) override {
    return inner_.ReadLink(path, target);
  }
  // The ListDirectoryPacked inherited from Disk calls this virtual method, so a derived class that
  // alters ListDirectory alters the packed listing as well.
  int ListDirectory(const std::string& dir, std::vector<std::string>* names) override {
    return inner_.ListDirectory(dir, names);
  }
  int Link(const std::string& from, const std::string& to) override {
    return inner_.Link(from, to);
  }
  int Rename(const std::string& from, const std::string& to) override {
    return inner_.Rename(from, to);
  }
  int Unlink(const std::string& path) override { return inner_.Unlink(path); }
  int ChangeMode(Fd fd, uint32_t mode) override { return inner_.ChangeMode(fd, mode); }
  int ChangeOwner(Fd fd, uint32_t uid, uint32_t gid) override {
    return inner_.ChangeOwner(fd, uid, gid);
  }
  int Access(const std::string& path, AccessWanted how) override {
    return inner_.Access(path, how);
  }
  int Lock(Fd fd, bool wait) override { return inner_.Lock(fd, wait); }
  bool IsTerminal(Fd fd) override { return inner_.IsTerminal(fd); }

 protected:
  // Protected so that an override can still run the inner operation around its own work; calling
  // the same method on this object instead would recurse.
  Disk& inner_;
};

}  // namespace vox
