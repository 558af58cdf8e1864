#include "file_fault_disk.h"

#include <algorithm>
#include <cerrno>

namespace vox::testing {

int FileFaultDisk::OpenRead(const std::string& path, Fd* fd) {
  const std::string name = path.substr(path.rfind('/') + 1);
  if (auto it = open_failures_.find(name); it != open_failures_.end()) return it->second;
  const int error = ConsoleDisk::OpenRead(path, fd);
  if (error == 0) names_[*fd] = name;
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

int FileFaultDisk::Close(Fd fd) {
  const int error = ConsoleDisk::Close(fd);
  const auto name = names_.find(fd);
  if (name == names_.end()) return error;
  const bool fails = std::find(close_failures_.begin(), close_failures_.end(), name->second) !=
                     close_failures_.end();
  names_.erase(name);
  return fails ? EIO : error;
}

}  // namespace vox::testing
