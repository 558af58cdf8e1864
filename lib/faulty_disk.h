// A Disk for tests: passes every operation to another Disk, counts them, and
// fails the ones it is told to fail. A failed operation is not passed on, so
// it has no effect; only a failed Close still releases the descriptor, as
// close(2) does whatever it reports (and tests that fail many closes do not
// run out of descriptors). IsTerminal is a question, not an operation: it is
// passed on and neither counted nor failed.
#pragma once

#include <functional>
#include <string>

#include "disk.h"

namespace vox {

class FaultyDisk : public Disk {
 public:
  explicit FaultyDisk(Disk& inner) : inner_(inner) {}
  // Not copyable: `FaultyDisk outer(inner_faulty)` must wrap, never copy.
  FaultyDisk(const FaultyDisk&) = delete;
  FaultyDisk& operator=(const FaultyDisk&) = delete;

  // Fail the `nth` (1-based) operation counted from now on, of any kind, with `error`.
  void FailNth(uint64_t nth, int error);
  // Fail the `nth` (1-based) operation of kind `op` counted from now on.
  void FailNthOf(DiskOp op, uint64_t nth, int error);
  // Fail every operation for which `predicate(op, path)` is true. The path is
  // empty for operations on a descriptor; Link and Rename fail when the
  // predicate holds for either of their two paths.
  void FailWhen(std::function<bool(DiskOp, const std::string&)> predicate, int error);
  void Reset();

  uint64_t operations() const { return count_; }  // operations seen since construction or Reset
  bool fired() const { return fired_; }           // a planned failure happened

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

 private:
  // Counts the operation and returns the errno to fail it with, or 0.
  // Operations on two paths are checked against the predicate with each.
  int Check(DiskOp op, const std::string& path, const std::string& other_path = {});

  Disk& inner_;
  uint64_t count_ = 0;
  uint64_t fail_at_ = 0;  // absolute operation number to fail, 0 = none
  int nth_error_ = 0;
  DiskOp fail_kind_ = DiskOp::kOpenRead;
  uint64_t kind_count_ = 0;
  uint64_t kind_fail_at_ = 0;  // number within fail_kind_ to fail, 0 = none
  int kind_error_ = 0;
  std::function<bool(DiskOp, const std::string&)> predicate_;
  int predicate_error_ = 0;
  bool fired_ = false;
};

}  // namespace vox
