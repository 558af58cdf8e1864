#include "recording_disk.h"

namespace vox::reliability {

std::string RecordingDisk::Describe(size_t n) const {
  if (n == 0 || n > calls_.size()) return "?";
  const Call& call = calls_[n - 1];
  return std::string(DiskOpName(call.op)) + " " + call.path;
}

int RecordingDisk::OpenRead(const std::string& path, Fd* fd) {
  Note(DiskOp::kOpenRead, path);
  return inner_.OpenRead(path, fd);
}
int RecordingDisk::CreateExclusive(const std::string& path, mode_t mode, Fd* fd) {
  Note(DiskOp::kCreateExclusive, path);
  return inner_.CreateExclusive(path, mode, fd);
}
int RecordingDisk::Read(Fd fd, char* buffer, size_t size, size_t* got) {
  Note(DiskOp::kRead, OnFd(fd));
  return inner_.Read(fd, buffer, size, got);
}
int RecordingDisk::ReadAt(Fd fd, char* buffer, size_t size, uint64_t offset, size_t* got) {
  Note(DiskOp::kReadAt, OnFd(fd));
  return inner_.ReadAt(fd, buffer, size, offset, got);
}
int RecordingDisk::Write(Fd fd, const char* data, size_t size) {
  Note(DiskOp::kWrite, OnFd(fd));
  return inner_.Write(fd, data, size);
}
int RecordingDisk::Close(Fd fd) {
  Note(DiskOp::kClose, OnFd(fd));
  return inner_.Close(fd);
}
int RecordingDisk::Stat(const std::string& path, FileStatus* status) {
  Note(DiskOp::kStat, path);
  return inner_.Stat(path, status);
}
int RecordingDisk::LinkStat(const std::string& path, FileStatus* status) {
  Note(DiskOp::kLinkStat, path);
  return inner_.LinkStat(path, status);
}
int RecordingDisk::FdStat(Fd fd, FileStatus* status) {
  Note(DiskOp::kFdStat, OnFd(fd));
  return inner_.FdStat(fd, status);
}
int RecordingDisk::ReadLink(const std::string& path, std::string* target) {
  Note(DiskOp::kReadLink, path);
  return inner_.ReadLink(path, target);
}
int RecordingDisk::ListDirectory(const std::string& dir, std::vector<std::string>* names) {
  Note(DiskOp::kListDirectory, dir);
  return inner_.ListDirectory(dir, names);
}
int RecordingDisk::Link(const std::string& from, const std::string& to) {
  Note(DiskOp::kLink, from + " -> " + to);
  return inner_.Link(from, to);
}
int RecordingDisk::Rename(const std::string& from, const std::string& to) {
  Note(DiskOp::kRename, from + " -> " + to);
  return inner_.Rename(from, to);
}
int RecordingDisk::Unlink(const std::string& path) {
  Note(DiskOp::kUnlink, path);
  return inner_.Unlink(path);
}
int RecordingDisk::ChangeMode(Fd fd, mode_t mode) {
  Note(DiskOp::kChangeMode, OnFd(fd));
  return inner_.ChangeMode(fd, mode);
}
int RecordingDisk::ChangeOwner(Fd fd, uid_t uid, gid_t gid) {
  Note(DiskOp::kChangeOwner, OnFd(fd));
  return inner_.ChangeOwner(fd, uid, gid);
}
int RecordingDisk::Access(const std::string& path, int how) {
  Note(DiskOp::kAccess, path);
  return inner_.Access(path, how);
}

}  // namespace vox::reliability
