// A ConsoleDisk with faults planned per file, by the name part of its path:
// opening fails, reading stops with EIO after some bytes, closing reports
// EIO (the descriptor is still released), or another program changes the
// file while a program has it in hand.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "console_disk.h"

namespace vox::test {

class FileFaultDisk : public ConsoleDisk {
 public:
  void FailOpen(const std::string& name, int error) { open_failures_[name] = error; }
  void FailReadAfter(const std::string& name, size_t bytes) { read_limits_[name] = bytes; }
  void FailClose(const std::string& name) { close_failures_.push_back(name); }

  enum class Change {
    kInPlace,   // the same file gets `content`, modified a second later than before
    kReplaced,  // a new file with `content` is renamed over the name, as editors save
    kRemoved,   // the name is removed
  };
  // Right before the first operation `op` (kClose of a descriptor opened by
  // that name, kLink from that name, or kAccess to it, which a rewrite asks
  // when the first byte that differs is written) another program changes the
  // file `name`, bypassing this disk.
  void ChangeBefore(DiskOp op, const std::string& name, std::string content, Change how);
  bool changed() const { return changed_; }  // the planned change happened

  int OpenRead(const std::string& path, Fd* fd) override;
  int Read(Fd fd, char* buffer, size_t size, size_t* got) override;
  int Close(Fd fd) override;
  int Link(const std::string& from, const std::string& to) override;
  int Access(const std::string& path, AccessWanted how) override;

 private:
  std::map<std::string, int> open_failures_;
  std::map<std::string, size_t> read_limits_;  // bytes left to read, by name
  std::vector<std::string> close_failures_;
  std::map<Fd, std::string> names_;  // of the files open now
  std::map<Fd, std::string> paths_;
  void ChangeIfPlanned(DiskOp op, const std::string& path);
  DiskOp change_op_ = DiskOp::kClose;
  std::string change_name_;  // empty: no change planned
  std::string change_content_;
  Change change_how_ = Change::kInPlace;
  bool changed_ = false;
};

}  // namespace vox::test
