/*
 * Passes operations to ConsoleDisk unless a fault is planned for the file's name. OpenRead records
 * name and path under the descriptor, because Read and Close receive only that number and must
 * find their plan through it. Link, Access and Close first give the planned outside change its
 * chance to happen.
 */
#include "file_fault_disk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include "temp_dir.h"

namespace vox::test {

int FileFaultDisk::OpenRead(const std::string& path, Fd* fd) {
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so a bare name is kept whole.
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
  // The count belongs to the name and is not reset by reopening. With a limit of 10 and reads of
  // 8, full reads return 8 and then 2 bytes, and the next fails with EIO.
  size_t& left = limit->second;
  if (left == 0) return EIO;
  const int error = ConsoleDisk::Read(fd, buffer, std::min(size, left), got);
  if (error == 0) left -= *got;
  return error;
}

// Holds a single plan: a second call replaces the first, and once a change has happened no later
// plan takes effect.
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
  // Through the real disk, as another program would, not through this one.
  Disk& disk = RealDisk();
  switch (change_how_) {
    case Change::kInPlace: {
      FileStatus before;
      EXPECT_EQ(disk.Stat(path, &before), 0) << path;
      WriteFile(path, change_content_);
      // A second later, as a save after a while would be: the clock's
      // granularity cannot hide a change of the same size.
      SetModificationTime(path, before.mtime_ns + 1000000000);
      break;
    }
    case Change::kReplaced:
      WriteFile(path + ".saved", change_content_);
      EXPECT_EQ(disk.Rename(path + ".saved", path), 0) << path;
      break;
    case Change::kRemoved:
      EXPECT_EQ(disk.Unlink(path), 0) << path;
      break;
  }
}

int FileFaultDisk::Link(const std::string& from, const std::string& to) {
  ChangeIfPlanned(DiskOp::kLink, from);
  return ConsoleDisk::Link(from, to);
}

int FileFaultDisk::Access(const std::string& path, AccessWanted how) {
  ChangeIfPlanned(DiskOp::kAccess, path);
  return ConsoleDisk::Access(path, how);
}

int FileFaultDisk::Close(Fd fd) {
  if (const auto path = paths_.find(fd); path != paths_.end()) {
    ChangeIfPlanned(DiskOp::kClose, path->second);
    paths_.erase(path);
  }
  // The real close runs even when a failure is planned, and both map entries are dropped because
  // the system may reuse the descriptor's number for another file.
  const int error = ConsoleDisk::Close(fd);
  const auto name = names_.find(fd);
  if (name == names_.end()) return error;
  const bool fails = std::find(close_failures_.begin(), close_failures_.end(), name->second) !=
                     close_failures_.end();
  names_.erase(name);
  return fails ? EIO : error;
}

}  // namespace vox::test
