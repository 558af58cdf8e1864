// Finds the places of the groups of a section placed as a whole, by the one
// rule (ChoosePlace) over the source groups held: first those of the window
// around the predicted place; when they cannot tell, with what a filter of
// the whole source knows of the groups beyond it (built once, after a few
// such groups); when that cannot tell either, over the groups of the whole
// source gathered for the group (one reading more). Memory stays a few bits
// per source line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "disk.h"
#include "group_keys.h"
#include "place_rule.h"
#include "source_group_window.h"
#include "source_groups.h"
#include "source_match_filter.h"

namespace vox {

class PlaceFinder {
 public:
  // The source at `path`, which must be the file `expected` describes.
  PlaceFinder(Disk& disk, std::string path, const FileStatus& expected, int64_t reach);
  PlaceFinder(const PlaceFinder&) = delete;
  PlaceFinder& operator=(const PlaceFinder&) = delete;

  LanguageIds& ids() { return ids_; }
  // Reads the source on to `line`, the predicted place of the group in hand.
  void MoveTo(int64_t line) { window_.MoveTo(line); }
  // The groups held around the line moved to.
  const SourceGroups& near() const { return window_.held(); }
  // The place of a group whose keys are `keys`, predicted at `predicted`;
  // undecided only when the source could not be read (error()).
  PlaceChoice Choose(const GroupKeys& keys, int64_t predicted, const UsedPlaces& used);
  // Reads the rest of the source (to meet what it holds).
  void ReadToEnd() { window_.ReadToEnd(); }
  // The error that reading the source met (SourceReading), 0 if none, and
  // the line it was met at (0: not at a line).
  int error() const { return error_ != 0 ? error_ : window_.error(); }
  uint64_t error_line() const { return error_ != 0 ? error_line_ : window_.error_line(); }

 private:
  // Reads the whole source once more with `use(cursor)`; false on an error.
  template <typename Use>
  bool ReadWhole(const Use& use);

  Disk& disk_;
  std::string path_;
  FileStatus expected_;
  LanguageIds ids_;
  SourceGroupWindow window_;
  std::optional<SourceMatchFilter> filter_;
  SourceGroups gathered_;
  size_t gatherings_left_ = 2;  // before the filter is built
  int error_ = 0;
  uint64_t error_line_ = 0;
};

}  // namespace vox
