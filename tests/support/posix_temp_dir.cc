// The checks of TempDir that ask POSIX calls.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "temp_dir.h"

namespace vox::test {

// Mode 0444 clears the write bit for group and others too, and execute bits if there were any.
void TempDir::MakeReadOnly(std::string_view name) const {
  EXPECT_EQ(::chmod((*this / name).c_str(), 0444), 0) << name;
}

bool TempDir::MakeSymlink(std::string_view target, std::string_view name) const {
  EXPECT_EQ(::symlink(std::string(target).c_str(), (*this / name).c_str()), 0) << name;
  return true;
}

std::string TempDir::Stamp(std::string_view name) const {
  struct stat st;
  // lstat looks at a symbolic link itself, so the stamp carries the link's own time and inode; a
  // link replaced by a regular file changes it.
  EXPECT_EQ(::lstat((*this / name).c_str(), &st), 0) << name;
  const std::string content = IsDirectory(name) ? std::string() : Read(name);
  return content + "|" + std::to_string(st.st_mtim.tv_sec) + "." +
         std::to_string(st.st_mtim.tv_nsec) + "|" + std::to_string(st.st_ino);
}

void SetModificationTime(const std::string& path, int64_t ns) {
  // The access time is left alone. For example, 1500000000 ns becomes 1 second and 500000000
  // nanoseconds.
  const struct timespec times[2] = {{0, UTIME_OMIT}, {ns / 1000000000, ns % 1000000000}};
  EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

}  // namespace vox::test
