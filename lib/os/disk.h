// The seam between the programs and the operating system. Every file,
// directory and console operation goes through one Disk, so that tests can
// substitute an implementation that fails any chosen operation.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform.h"

namespace vox {

using Fd = int;

// The descriptors a process starts with.
inline constexpr Fd kStandardInput = 0;
inline constexpr Fd kStandardOutput = 1;
inline constexpr Fd kStandardError = 2;

// A file as the system knows it, whatever name or link reaches it: the
// device (volume) and the inode (file index) on it.
struct FileId {
  uint64_t volume = 0;
  uint64_t index = 0;
  auto operator<=>(const FileId&) const = default;
};

struct FileStatus {
  bool is_regular = false;
  bool is_directory = false;
  bool is_symlink = false;  // only from LinkStat
  uint32_t mode = 0;        // the permission bits (07777 of st_mode)
  uint32_t uid = 0;         // the owner, where the platform has one
  uint32_t gid = 0;
  FileId id;
  uint64_t size = 0;
  uint64_t links = 0;
  int64_t mtime_ns = 0;  // last modification, nanoseconds since the epoch
};

// What Access asks about a path: whether the process may read it, write it,
// or search it (enter a directory).
struct AccessWanted {
  bool read = false;
  bool write = false;
  bool search = false;
};

// Every operation returns 0 on success or an errno value on failure; outputs
// are only meaningful on success.
class Disk {
 public:
  virtual ~Disk() = default;

  virtual int OpenRead(const std::string& path, Fd* fd) = 0;
  // Creates a new file that must not exist yet (O_EXCL), for writing.
  virtual int CreateExclusive(const std::string& path, uint32_t mode, Fd* fd) = 0;
  // Reads up to `size` bytes; *got == 0 means end of file.
  virtual int Read(Fd fd, char* buffer, size_t size, size_t* got) = 0;
  virtual int ReadAt(Fd fd, char* buffer, size_t size, uint64_t offset, size_t* got) = 0;
  // Writes all `size` bytes (retrying short writes).
  virtual int Write(Fd fd, const char* data, size_t size) = 0;
  virtual int Close(Fd fd) = 0;

  virtual int Stat(const std::string& path, FileStatus* status) = 0;      // follows links
  virtual int LinkStat(const std::string& path, FileStatus* status) = 0;  // does not
  virtual int FdStat(Fd fd, FileStatus* status) = 0;
  virtual int ReadLink(const std::string& path, std::string* target) = 0;
  // The names in a directory, without "." and "..", in no particular order.
  virtual int ListDirectory(const std::string& dir, std::vector<std::string>* names) = 0;
  // ListDirectory with the names back to back, each followed by a NUL byte:
  // a directory of many thousands of names costs no string per name. This
  // one packs what ListDirectory gives; a platform may do better.
  virtual int ListDirectoryPacked(const std::string& dir, std::string* names) {
    std::vector<std::string> list;
    const int error = ListDirectory(dir, &list);
    names->clear();
    for (const std::string& name : list) {
      *names += name;
      *names += '\0';
    }
    return error;
  }

  virtual int Link(const std::string& from, const std::string& to) = 0;
  virtual int Rename(const std::string& from, const std::string& to) = 0;
  virtual int Unlink(const std::string& path) = 0;
  virtual int ChangeMode(Fd fd, uint32_t mode) = 0;
  virtual int ChangeOwner(Fd fd, uint32_t uid, uint32_t gid) = 0;
  // 0 when the process may do all that `how` asks, else the errno of access(2).
  virtual int Access(const std::string& path, AccessWanted how) = 0;
  // Takes an exclusive lock on the file open as `fd`, which only other takers
  // of the lock respect; it is released when the descriptor is closed or the
  // process ends. With `wait` false, EWOULDBLOCK at once while another process
  // holds it; with `wait` true it waits for it. Where the file system has no
  // locks, ENOLCK.
  virtual int Lock(Fd fd, bool wait) = 0;

  virtual bool IsTerminal(Fd fd) = 0;
};

// The process's one real POSIX implementation.
Disk& RealDisk();

}  // namespace vox
