// A Disk for a dry run: everything is read as usual, nothing on disk is
// created, written, linked, renamed or removed. A file created for writing
// gets a descriptor of its own that takes every write and discards it; a
// creation that the real disk would refuse for want of access is refused.
//
// The names a real run would make and remove (backups linked, renamed over
// older ones, removed) are kept and shown by every later look and listing,
// so that the run that follows the dry one finds what the real one would:
// a backup made by an earlier section stands under its name, however often
// its directory is listed again. Temporary files are no names of this kind.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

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
  int Stat(const std::string& path, FileStatus* status) override;
  int LinkStat(const std::string& path, FileStatus* status) override;
  int ListDirectory(const std::string& dir, std::vector<std::string>* names) override;
  int ListDirectoryPacked(const std::string& dir, std::string* names) override;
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

  // A name the run has made (linked, or renamed from one it made) as it
  // would stand, or removed.
  bool Made(const std::string& path, FileStatus* status) const;
  bool Removed(const std::string& path) const { return removed_.count(path) != 0; }
  void NoteMade(const std::string& path, const FileStatus& status);
  void NoteRemoved(const std::string& path);

  Fd next_pretended_ = kFirstPretended;
  std::map<std::string, FileStatus> made_;
  std::set<std::string> removed_;
};

}  // namespace vox
