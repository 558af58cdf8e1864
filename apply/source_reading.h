// A source read once more from its first line, for placing a section: the
// file that the rewrite began from, provided it still is that file with its
// size (else kChangedMeanwhile).
#pragma once

#include <optional>
#include <string>

#include "disk.h"
#include "file_state.h"
#include "line_reader.h"
#include "scoped_fd.h"
#include "source_cursor.h"

namespace vox {

class SourceReading {
 public:
  SourceReading(Disk& disk, const std::string& path, const FileStatus& expected);
  SourceReading(const SourceReading&) = delete;
  SourceReading& operator=(const SourceReading&) = delete;

  // Why it could not be read: opened, or found the same file; else the error
  // its lines met (then `error_line` tells where). 0 if none.
  int error() const { return error_ != 0 ? error_ : lines_ ? lines_->error() : 0; }
  uint64_t error_line() const { return error_ == 0 && lines_ ? lines_->error_line() : 0; }
  // The walk through its lines; only when error() was 0 after the opening.
  SourceCursor& cursor() { return *cursor_; }

 private:
  Disk& disk_;
  int error_ = 0;
  std::optional<ScopedFd> closing_;
  std::optional<LineReader> lines_;
  std::optional<SourceCursor> cursor_;
};

}  // namespace vox
