#include "source_group_window.h"

#include <utility>

namespace vox {

SourceGroupWindow::SourceGroupWindow(Disk& disk, std::string path, const FileStatus& expected,
                                     LanguageIds& ids, int64_t reach)
    : disk_(disk), path_(std::move(path)), expected_(expected), ids_(ids), reach_(reach) {
  Restart();
}

void SourceGroupWindow::Restart() {
  held_.Clear();
  group_.Clear();
  ended_ = false;
  reading_.reset();
  reading_.emplace(disk_, path_, expected_);
}

void SourceGroupWindow::MoveTo(int64_t line) {
  if (error() != 0) return;
  if (held_.LetGoOf(line)) {
    // Behind what was let go of: the source is read again up to there.
    Restart();
    if (error() != 0) return;
  }
  const int64_t keep_from = line - 2 * reach_;
  held_.LetGoBefore(keep_from);
  SourceCursor& cursor = reading_->cursor();
  while (!ended_ && static_cast<int64_t>(cursor.next_line()) <= line + reach_) {
    if (cursor.ReadGroup(&group_)) {
      held_.Hold(group_, ids_);
      // Let go of what lies too far behind, also while reading on a long way.
      held_.LetGoBefore(keep_from);
    } else if (!cursor.SkipLine()) {
      ended_ = true;
    }
  }
  held_.ReadUpTo(cursor.next_line(), ended_);
}

void SourceGroupWindow::ReadToEnd() {
  if (error() != 0) return;
  SourceCursor& cursor = reading_->cursor();
  while (!ended_) {
    if (!cursor.SkipLine()) ended_ = true;
  }
  held_.ReadUpTo(cursor.next_line(), ended_);
}

}  // namespace vox
