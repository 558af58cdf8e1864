/*
 * Hands each operation to the same operation of `inner_`, arguments unchanged, and returns its
 * result as it is. Nothing is kept between calls: descriptors are those of `inner_`, so a subclass
 * can override a few operations and leave the rest to work on the same descriptors.
 */
#include "forwarding_disk.h"

namespace vox {

int ForwardingDisk::OpenRead(const std::string& path, Fd* fd) { return inner_.OpenRead(path, fd); }
int ForwardingDisk::CreateExclusive(const std::string& path, mode_t mode, Fd* fd) {
  return inner_.CreateExclusive(path, mode, fd);
}
int ForwardingDisk::Read(Fd fd, char* buffer, size_t size, size_t* got) {
  return inner_.Read(fd, buffer, size, got);
}
int ForwardingDisk::ReadAt(Fd fd, char* buffer, size_t size, uint64_t offset, size_t* got) {
  return inner_.ReadAt(fd, buffer, size, offset, got);
}
int ForwardingDisk::Write(Fd fd, const char* data, size_t size) {
  return inner_.Write(fd, data, size);
}
// No record of open descriptors is kept here, so a repeated Close reaches `inner_` too.
int ForwardingDisk::Close(Fd fd) { return inner_.Close(fd); }
int ForwardingDisk::Stat(const std::string& path, FileStatus* status) {
  return inner_.Stat(path, status);
}
// Does not go through Stat: a subclass that overrides Stat alone leaves LinkStat and FdStat
// answering from `inner_`.
int ForwardingDisk::LinkStat(const std::string& path, FileStatus* status) {
  return inner_.LinkStat(path, status);
}
int ForwardingDisk::FdStat(Fd fd, FileStatus* status) { return inner_.FdStat(fd, status); }
int ForwardingDisk::ReadLink(const std::string& path, std::string* target) {
  return inner_.ReadLink(path, target);
}
int ForwardingDisk::ListDirectory(const std::string& dir, std::vector<std::string>* names) {
  return inner_.ListDirectory(dir, names);
}
int ForwardingDisk::Link(const std::string& from, const std::string& to) {
  return inner_.Link(from, to);
}
int ForwardingDisk::Rename(const std::string& from, const std::string& to) {
  return inner_.Rename(from, to);
}
int ForwardingDisk::Unlink(const std::string& path) { return inner_.Unlink(path); }
int ForwardingDisk::ChangeMode(Fd fd, mode_t mode) { return inner_.ChangeMode(fd, mode); }
int ForwardingDisk::ChangeOwner(Fd fd, uid_t uid, gid_t gid) {
  return inner_.ChangeOwner(fd, uid, gid);
}
int ForwardingDisk::Access(const std::string& path, int how) { return inner_.Access(path, how); }
// The result is the answer itself, not an errno: here 0 (false) means no, not success.
bool ForwardingDisk::IsTerminal(Fd fd) { return inner_.IsTerminal(fd); }

}  // namespace vox
