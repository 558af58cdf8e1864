/*
 * Slides a window of groups over a source that is read forward once. MoveTo reads ahead and drops
 * old groups, while low_ and the cursor's next line mark what is covered. Holds tests a range
 * against those two marks.
 */
#include "source_window.h"

#include <algorithm>
#include <utility>

namespace vox {

SourceWindow::SourceWindow(LineReader& in, LanguageIds& ids, int64_t reach)
    : cursor_(in, nullptr), ids_(ids), reach_(reach) {}

void SourceWindow::MoveTo(int64_t line) {
  // Let go of what lies too far behind, also while reading on a long way.
  const auto let_go = [&] {
    while (!groups_.empty() && static_cast<int64_t>(groups_.front().start) + 2 * reach_ < line) {
      low_ = groups_.front().start + 1;
      spare_.push_back(std::move(groups_.front()));
      groups_.pop_front();
    }
  };
  let_go();
  while (!ended_ && static_cast<int64_t>(cursor_.next_line()) <= line + reach_) {
    if (cursor_.TakeGroup(&group_)) {
      Group g;
      if (!spare_.empty()) {
        g = std::move(spare_.back());
        spare_.pop_back();
      }
      g.start = group_.first_line();
      g.count = group_.count();
      KeysOfSource(group_, ids_, &g.keys);
      groups_.push_back(std::move(g));
      let_go();
    } else if (!cursor_.SkipLine()) {
      ended_ = true;
    }
  }
}

bool SourceWindow::Holds(int64_t from, int64_t to) const {
  // low_ stays 1 until a group is dropped, so up to then even a `from` below 1 counts as covered.
  const bool behind = low_ == 1 || from >= static_cast<int64_t>(low_);
  const bool ahead = ended_ || to < static_cast<int64_t>(cursor_.next_line());
  return behind && ahead;
}

const SourceWindow::Group* SourceWindow::GroupAt(int64_t line) const {
  if (line < 1) return nullptr;
  const auto at = std::lower_bound(groups_.begin(), groups_.end(), static_cast<uint64_t>(line),
                                   [](const Group& g, uint64_t l) { return g.start < l; });
  if (at == groups_.end() || at->start != static_cast<uint64_t>(line)) return nullptr;
  return &*at;
}

void SourceWindow::ReadToEnd() {
  while (!ended_) {
    if (!cursor_.SkipLine()) ended_ = true;
  }
}

}  // namespace vox
