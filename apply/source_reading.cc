/*
 * Opens the source and builds the reader and cursor only once its state matches the expected one.
 */
#include "source_reading.h"

#include "failure.h"

namespace vox {

SourceReading::SourceReading(Disk& disk, const std::string& path, const FileStatus& expected)
    : disk_(disk) {
  Fd fd = -1;
  if (error_ = disk_.OpenRead(path, &fd); error_ != 0) return;
  closing_.emplace(disk_, fd);
  FileStatus now;
  // Asked of the open descriptor, so the check covers the very file read.
  if (error_ = disk_.FdStat(fd, &now); error_ != 0) return;
  if (!SameFileState(now, expected)) {
    error_ = kChangedMeanwhile;
    return;
  }
  lines_.emplace(disk_, fd, LineCheck::kSource);
  cursor_.emplace(*lines_, nullptr);
}

}  // namespace vox
