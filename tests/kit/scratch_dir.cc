#include "scratch_dir.h"

#include "disk.h"

namespace vox::testing {

std::optional<std::string> FileBytes(const std::string& path) {
  Disk& disk = RealDisk();
  Fd fd;
  if (disk.OpenRead(path, &fd) != 0) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  size_t got = 0;
  int error;
  while ((error = disk.Read(fd, buffer, sizeof buffer, &got)) == 0 && got > 0)
    bytes.append(buffer, got);
  disk.Close(fd);
  if (error != 0) return std::nullopt;
  return bytes;
}

}  // namespace vox::testing
