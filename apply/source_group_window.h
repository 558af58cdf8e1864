// The groups of a source near a line of interest, read as that line moves:
// enough to place the groups of a section that stand near where the
// translation file expects them, in memory that does not grow with the
// source. When the line moves back behind what was let go of, the source is
// read again from its start.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "disk.h"
#include "group_keys.h"
#include "line_group.h"
#include "source_groups.h"
#include "source_reading.h"

namespace vox {

class SourceGroupWindow {
 public:
  // Lines read ahead of the line of interest, and twice as many kept behind
  // it, unless told otherwise.
  static constexpr int64_t kReach = 2048;

  // Reads the source at `path`, which must be the file `expected` describes.
  SourceGroupWindow(Disk& disk, std::string path, const FileStatus& expected, LanguageIds& ids,
                    int64_t reach = kReach);
  SourceGroupWindow(const SourceGroupWindow&) = delete;
  SourceGroupWindow& operator=(const SourceGroupWindow&) = delete;

  // Holds every group that starts within the reach after `line` and within
  // twice the reach before it.
  void MoveTo(int64_t line);
  // Reads the rest of the source, keeping nothing (to meet what it holds).
  void ReadToEnd();
  const SourceGroups& held() const { return held_; }
  // The error the source's reading met (see SourceReading), 0 if none.
  int error() const { return reading_ ? reading_->error() : 0; }
  uint64_t error_line() const { return reading_ ? reading_->error_line() : 0; }

 private:
  void Restart();

  Disk& disk_;
  std::string path_;
  FileStatus expected_;
  LanguageIds& ids_;
  int64_t reach_;
  std::optional<SourceReading> reading_;
  LineGroup group_;
  SourceGroups held_;
  bool ended_ = false;
};

}  // namespace vox
