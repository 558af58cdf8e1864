/*
 * Holds what the scratch directory does alike on each system: names are joined to the root by
 * operator/, then handed to MakeParents, WriteFile or the real disk.
 */
#include "scratch_dir.h"

#include <algorithm>

#include "disk.h"

namespace vox::test {

void ScratchDir::Write(std::string_view name, std::string_view content) const {
  const std::string full = *this / name;
  MakeParents(full);
  WriteFile(full, content);
}

// The added "/" makes the last name count as a parent too, so MakeParents creates it.
void ScratchDir::MakeDir(std::string_view name) const { MakeParents(*this / name + "/"); }

std::vector<std::string> ScratchDir::List(std::string_view name) const {
  std::vector<std::string> names;
  // None, or those read before the failure, when it cannot be listed.
  RealDisk().ListDirectory(name.empty() ? path_ : *this / name, &names);
  std::sort(names.begin(), names.end());
  return names;
}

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
  // Looked at only after the close, so that a failed read also gives the descriptor back; the
  // bytes read before it are dropped.
  if (error != 0) return std::nullopt;
  return bytes;
}

}  // namespace vox::test
