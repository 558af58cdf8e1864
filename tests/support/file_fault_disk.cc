#include "file_fault_disk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace vox::testing {

int FileFaultDisk::OpenRead(const std::string& path, Fd* fd) {
  const std::string name = path.substr(path.rfind('/') + 1);
  if (auto it = open_failures_.find(name); it != open_failures_.end()) return it->second;
  const int error = ConsoleDisk::OpenRead(path, fd);
  if (error == 0) {
    names_[*fd] = name;
    paths_[*fd] = path;
  }
  return error;
}

int FileFaultDisk::Read(Fd fd, char* buffer, size_t size, size_t* got) {
  const auto name = names_.find(fd);
  const auto limit = name == names_.end() ? read_limits_.end() : read_limits_.find(name->second);
  if (limit == read_limits_.end()) return ConsoleDisk::Read(fd, buffer, size, got);
  size_t& left = limit->second;
  if (left == 0) return EIO;
  const int error = ConsoleDisk::Read(fd, buffer, std::min(size, left), got);
  if (error == 0) left -= *got;
  return error;
}

void FileFaultDisk::ChangeBefore(DiskOp op, const std::string& name, std::string content,
                                 Change how) {
  change_op_ = op;
  change_name_ = name;
  change_content_ = std::move(content);
  change_how_ = how;
}

void FileFaultDisk::ChangeIfPlanned(DiskOp op, const std::string& path) {
  if (changed_ || change_name_.empty() || op != change_op_) return;
  if (path.substr(path.rfind('/') + 1) != change_name_) return;
  changed_ = true;
  auto write_to = [this](const std::string& to, int flags) {
    const int fd = ::open(to.c_str(), flags, 0644);
    if (fd < 0) std::perror(to.c_str());
    if (::write(fd, change_content_.data(), change_content_.size()) < 0) std::perror(to.c_str());
    ::close(fd);
  };
  switch (change_how_) {
    case Change::kInPlace: {
      struct stat before;
      if (::stat(path.c_str(), &before) != 0) std::perror(path.c_str());
      write_to(path, O_WRONLY | O_TRUNC);
      // A second later, as a save after a while would be: the clock's
      // granularity cannot hide a change of the same size.
      struct timespec times[2] = {before.st_atim, before.st_mtim};
      ++times[1].tv_sec;
      if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) std::perror(path.c_str());
      break;
    }
    case Change::kReplaced:
      write_to(path + ".saved", O_WRONLY | O_CREAT | O_TRUNC);
      if (::rename((path + ".saved").c_str(), path.c_str()) != 0) std::perror(path.c_str());
      break;
    case Change::kRemoved:
      if (::unlink(path.c_str()) != 0) std::perror(path.c_str());
      break;
  }
}

int FileFaultDisk::Link(const std::string& from, const std::string& to) {
  ChangeIfPlanned(DiskOp::kLink, from);
  return ConsoleDisk::Link(from, to);
}

int FileFaultDisk::Close(Fd fd) {
  if (const auto path = paths_.find(fd); path != paths_.end()) {
    ChangeIfPlanned(DiskOp::kClose, path->second);
    paths_.erase(path);
  }
  const int error = ConsoleDisk::Close(fd);
  const auto name = names_.find(fd);
  if (name == names_.end()) return error;
  const bool fails = std::find(close_failures_.begin(), close_failures_.end(), name->second) !=
                     close_failures_.end();
  names_.erase(name);
  return fails ? EIO : error;
}

}  // namespace vox::testing
