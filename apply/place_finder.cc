#include "place_finder.h"

#include <utility>
#include <vector>

#include "source_reading.h"

namespace vox {

PlaceFinder::PlaceFinder(Disk& disk, std::string path, const FileStatus& expected, int64_t reach)
    : disk_(disk),
      path_(std::move(path)),
      expected_(expected),
      window_(disk, path_, expected, ids_, reach) {}

template <typename Use>
bool PlaceFinder::ReadWhole(const Use& use) {
  SourceReading whole(disk_, path_, expected_);
  if (whole.error() == 0) use(whole.cursor());
  if (const int error = whole.error(); error != 0) {
    error_ = error;
    error_line_ = whole.error_line();
    return false;
  }
  return true;
}

PlaceChoice PlaceFinder::Choose(const GroupKeys& keys, int64_t predicted, const UsedPlaces& used) {
  window_.MoveTo(predicted);
  if (error() != 0) return {};
  PlaceChoice choice = ChoosePlace(window_.held(), keys, predicted, used);
  if (choice.verdict != PlaceChoice::Verdict::kUndecided) return choice;
  // A few groups are looked for by reading the source once more each; past
  // them the filter is built, so that a group none matches is mostly known
  // from it.
  if (!filter_ && gatherings_left_ > 0) {
    --gatherings_left_;
  } else if (!filter_) {
    filter_.emplace(expected_.size);
    const bool read = ReadWhole([&](SourceCursor& cursor) {
      LineGroup group;
      std::vector<KeyLine> lines;
      for (;;) {
        if (cursor.ReadGroup(&group)) {
          KeysOfSource(group, ids_, &lines);
          filter_->Add(lines);
        } else if (!cursor.SkipLine()) {
          break;
        }
      }
    });
    if (!read) return {};
  }
  if (filter_) {
    const SourceBeyond beyond{filter_->MayMatch(keys), filter_->MayShare(keys)};
    choice = ChoosePlace(window_.held(), keys, predicted, used, beyond);
    if (choice.verdict != PlaceChoice::Verdict::kUndecided) return choice;
  }
  if (!ReadWhole(
          [&](SourceCursor& cursor) { GatherGroups(cursor, keys, predicted, ids_, &gathered_); }))
    return {};
  return ChoosePlace(gathered_, keys, predicted, used);
}

}  // namespace vox
