/*
 * Turns each disk operation into a DiskCall and puts it to the Intercept hook first: a result of 0
 * lets the call go on to the inner disk with its arguments unchanged, and another value goes
 * straight back to the caller as the operation's error. Close is the exception, as it reaches the
 * inner disk either way. The hook learns the kind of operation and its paths or descriptor, but
 * not sizes, offsets, modes or data.
 */
#include "intercepting_disk.h"

namespace vox {
namespace {

// DiskCall holds references, so the empty path needs static storage: a string local to OnFd would
// be gone before the hook read it.
const std::string kNoPath;

// The result refers to the caller's strings, so it is good only while they live; a hook that wants
// a path later must copy it.
DiskCall OnPath(DiskOp op, const std::string& path, const std::string& other_path = kNoPath) {
  return {op, path, other_path, -1};
}
DiskCall OnFd(DiskOp op, Fd fd) { return {op, kNoPath, kNoPath, fd}; }

}  // namespace

// When the hook fails the call, `*fd` keeps whatever the caller had in it.
int InterceptingDisk::OpenRead(const std::string& path, Fd* fd) {
  if (const int error = Intercept(OnPath(DiskOp::kOpenRead, path))) return error;
  return inner_.OpenRead(path, fd);
}
int InterceptingDisk::CreateExclusive(const std::string& path, uint32_t mode, Fd* fd) {
  if (const int error = Intercept(OnPath(DiskOp::kCreateExclusive, path))) return error;
  return inner_.CreateExclusive(path, mode, fd);
}
// After a hook failure neither `buffer` nor `*got` has been written, so the caller must look at
// the result first.
int InterceptingDisk::Read(Fd fd, char* buffer, size_t size, size_t* got) {
  if (const int error = Intercept(OnFd(DiskOp::kRead, fd))) return error;
  return inner_.Read(fd, buffer, size, got);
}
int InterceptingDisk::ReadAt(Fd fd, char* buffer, size_t size, uint64_t offset, size_t* got) {
  if (const int error = Intercept(OnFd(DiskOp::kReadAt, fd))) return error;
  return inner_.ReadAt(fd, buffer, size, offset, got);
}
int InterceptingDisk::Write(Fd fd, const char* data, size_t size) {
  if (const int error = Intercept(OnFd(DiskOp::kWrite, fd))) return error;
  return inner_.Write(fd, data, size);
}
int InterceptingDisk::Close(Fd fd) {
  const int error = Intercept(OnFd(DiskOp::kClose, fd));
  const int close_error = inner_.Close(fd);
  // The hook's error wins: with EIO from the hook and EBADF from the inner disk the caller gets
  // EIO; with 0 from the hook it gets EBADF.
  return error != 0 ? error : close_error;
}
int InterceptingDisk::Stat(const std::string& path, FileStatus* status) {
  if (const int error = Intercept(OnPath(DiskOp::kStat, path))) return error;
  return inner_.Stat(path, status);
}
int InterceptingDisk::LinkStat(const std::string& path, FileStatus* status) {
  if (const int error = Intercept(OnPath(DiskOp::kLinkStat, path))) return error;
  return inner_.LinkStat(path, status);
}
int InterceptingDisk::FdStat(Fd fd, FileStatus* status) {
  if (const int error = Intercept(OnFd(DiskOp::kFdStat, fd))) return error;
  return inner_.FdStat(fd, status);
}
int InterceptingDisk::ReadLink(const std::string& path, std::string* target) {
  if (const int error = Intercept(OnPath(DiskOp::kReadLink, path))) return error;
  return inner_.ReadLink(path, target);
}
int InterceptingDisk::ListDirectory(const std::string& dir, std::vector<std::string>* names) {
  if (const int error = Intercept(OnPath(DiskOp::kListDirectory, dir))) return error;
  return inner_.ListDirectory(dir, names);
}
int InterceptingDisk::Link(const std::string& from, const std::string& to) {
  // Both paths go into one call, so a hook that counts sees one operation.
  if (const int error = Intercept(OnPath(DiskOp::kLink, from, to))) return error;
  return inner_.Link(from, to);
}
int InterceptingDisk::Rename(const std::string& from, const std::string& to) {
  if (const int error = Intercept(OnPath(DiskOp::kRename, from, to))) return error;
  return inner_.Rename(from, to);
}
int InterceptingDisk::Unlink(const std::string& path) {
  if (const int error = Intercept(OnPath(DiskOp::kUnlink, path))) return error;
  return inner_.Unlink(path);
}
int InterceptingDisk::ChangeMode(Fd fd, uint32_t mode) {
  if (const int error = Intercept(OnFd(DiskOp::kChangeMode, fd))) return error;
  return inner_.ChangeMode(fd, mode);
}
int InterceptingDisk::ChangeOwner(Fd fd, uint32_t uid, uint32_t gid) {
  if (const int error = Intercept(OnFd(DiskOp::kChangeOwner, fd))) return error;
  return inner_.ChangeOwner(fd, uid, gid);
}
int InterceptingDisk::Lock(Fd fd, bool wait) {
  // A hook failure returns at once, even when `wait` is true.
  if (const int error = Intercept(OnFd(DiskOp::kLock, fd))) return error;
  return inner_.Lock(fd, wait);
}
int InterceptingDisk::Access(const std::string& path, AccessWanted how) {
  if (const int error = Intercept(OnPath(DiskOp::kAccess, path))) return error;
  return inner_.Access(path, how);
}

}  // namespace vox
