/*
 * Paths are judged by their text alone: a call goes on to the inner disk when StaysInside accepts
 * its path, and otherwise returns EACCES without reaching that disk. Descriptor calls here test
 * the number instead. Writes to 1 and 2 gather in two strings, which grow over successive runs
 * until ClearOutputs empties them.
 */
#include "test_disks.h"

#include <cerrno>

namespace vox::fuzz {

// Splits at each "/" and compares whole components, so "a/../b" is refused at its second part
// while "..a/b" passes. An empty path has one empty component and is accepted here.
bool StaysInside(const std::string& path) {
  if (!path.empty() && path[0] == '/') return false;
  size_t start = 0;
  for (;;) {
    const size_t end = path.find('/', start);
    const std::string_view part =
        std::string_view(path).substr(start, end == std::string::npos ? end : end - start);
    if (part == "..") return false;
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

int SandboxDisk::OpenRead(const std::string& path, Fd* fd) {
  return StaysInside(path) ? inner_.OpenRead(path, fd) : EACCES;
}
int SandboxDisk::CreateExclusive(const std::string& path, uint32_t mode, Fd* fd) {
  return StaysInside(path) ? inner_.CreateExclusive(path, mode, fd) : EACCES;
}
int SandboxDisk::Write(Fd fd, const char* data, size_t size) {
  // Returning 0 reports the whole buffer as written; the inner disk never sees these bytes.
  if (fd == 1) {
    stdout_.append(data, size);
    return 0;
  }
  if (fd == 2) {
    console_.append(data, size);
    return 0;
  }
  return inner_.Write(fd, data, size);
}
int SandboxDisk::Stat(const std::string& path, FileStatus* status) {
  return StaysInside(path) ? inner_.Stat(path, status) : EACCES;
}
int SandboxDisk::LinkStat(const std::string& path, FileStatus* status) {
  return StaysInside(path) ? inner_.LinkStat(path, status) : EACCES;
}
int SandboxDisk::FdStat(Fd fd, FileStatus* status) {
  if (fd == 1 || fd == 2) return EBADF;
  return inner_.FdStat(fd, status);
}
int SandboxDisk::ReadLink(const std::string& path, std::string* target) {
  return StaysInside(path) ? inner_.ReadLink(path, target) : EACCES;
}
int SandboxDisk::ListDirectory(const std::string& dir, std::vector<std::string>* names) {
  return StaysInside(dir) ? inner_.ListDirectory(dir, names) : EACCES;
}
int SandboxDisk::Link(const std::string& from, const std::string& to) {
  // Both ends must pass, or neither path reaches the inner disk.
  return StaysInside(from) && StaysInside(to) ? inner_.Link(from, to) : EACCES;
}
int SandboxDisk::Rename(const std::string& from, const std::string& to) {
  return StaysInside(from) && StaysInside(to) ? inner_.Rename(from, to) : EACCES;
}
int SandboxDisk::Unlink(const std::string& path) {
  return StaysInside(path) ? inner_.Unlink(path) : EACCES;
}
int SandboxDisk::Access(const std::string& path, int how) {
  return StaysInside(path) ? inner_.Access(path, how) : EACCES;
}
bool SandboxDisk::IsTerminal(Fd fd) { return fd == 1 || fd == 2 ? false : inner_.IsTerminal(fd); }

}  // namespace vox::fuzz
