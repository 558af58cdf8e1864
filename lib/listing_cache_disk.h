// A Disk that passes every operation on to another one and keeps the listing
// of the directory it last searched by folded spelling, so that resolving a
// name per file (the backup of every rewritten source) does not list a large
// directory once per file.
//
// The kept listing follows the names this Disk itself creates, links,
// renames and removes. A name that another process creates meanwhile is seen
// when its exact spelling is asked for (resolution tries that first), not by
// its folded spelling. A change in another directory, or under another
// spelling of the directory, drops the listing; so does any failed change.
// Hidden names (a leading ".") are not kept: they are looked up uncached.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "disk.h"
#include "folded_name_index.h"

namespace vox {

class ListingCacheDisk final : public Disk {
 public:
  explicit ListingCacheDisk(Disk& inner) : inner_(inner) {}
  ListingCacheDisk(const ListingCacheDisk&) = delete;
  ListingCacheDisk& operator=(const ListingCacheDisk&) = delete;

  int FindFoldedEntry(const std::string& dir, std::string_view name, std::string* entry) override;

  int OpenRead(const std::string& path, Fd* fd) override { return inner_.OpenRead(path, fd); }
  int CreateExclusive(const std::string& path, mode_t mode, Fd* fd) override;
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
  int ListDirectory(const std::string& dir, std::vector<std::string>* names) override {
    return inner_.ListDirectory(dir, names);
  }
  int Link(const std::string& from, const std::string& to) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Unlink(const std::string& path) override;
  int ChangeMode(Fd fd, mode_t mode) override { return inner_.ChangeMode(fd, mode); }
  int ChangeOwner(Fd fd, uid_t uid, gid_t gid) override { return inner_.ChangeOwner(fd, uid, gid); }
  int Access(const std::string& path, int how) override { return inner_.Access(path, how); }
  bool IsTerminal(Fd fd) override { return inner_.IsTerminal(fd); }

 private:
  // Bring the kept listing in step with a name that now exists or is gone.
  void Added(const std::string& path);
  void Removed(const std::string& path);
  void Drop();

  Disk& inner_;
  bool kept_ = false;
  std::string dir_;  // the directory of the kept listing, as spelled when listed
  FoldedNameIndex index_;
};

}  // namespace vox
