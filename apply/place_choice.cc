/*
 * Judges free source groups against a translation group's keys and picks the nearest that matches
 * by content, unless the one at the predicted place is accepted first. The three choosers differ
 * in where the groups come from: a window that may leave the question undecided, an index, or a
 * fresh pass over the source. They only read the taken lines, so a place found must be added by
 * the caller before the next group is chosen.
 */
#include "place_choice.h"

#include <algorithm>

#include "source_cursor.h"

namespace vox {
namespace {

Choice Found(uint64_t start, uint32_t count) {
  Choice choice;
  choice.decided = true;
  choice.found = true;
  choice.start = start;
  choice.count = count;
  return choice;
}

Choice NotFound(bool differs, uint64_t there_start, const GroupMatch& there, bool only_taken) {
  Choice choice;
  choice.decided = true;
  choice.differs = differs;
  choice.there_start = there_start;
  choice.there = there;
  choice.only_taken = only_taken;
  return choice;
}

// Signed arithmetic is needed because a prediction can fall before the first line: start 3 with
// prediction -2 gives 5.
uint64_t Distance(uint64_t start, int64_t predicted) {
  const int64_t d = static_cast<int64_t>(start) - predicted;
  return static_cast<uint64_t>(d < 0 ? -d : d);
}

}  // namespace

// The place of a group: its predicted place when the source group there
// matches; else the nearest place where its lines stand, before or after, of
// two as near the earlier. A group with nothing to compare is never looked
// for away from its place. Decided from the window only when it holds every
// group that could be nearer.
Choice ChooseInWindow(const SourceWindow& window, const GroupKeys& keys, int64_t predicted,
                      const TakenLines& taken) {
  Choice choice;
  // Without the predicted line in the window, a match there could be missed, so the choice stays
  // undecided.
  if (!window.Holds(predicted, predicted)) return choice;
  const SourceWindow::Group* at = window.GroupAt(predicted);
  GroupMatch there;
  const bool at_free = at != nullptr && !taken.Has(at->start);
  if (at_free) {
    there = JudgeKeys(at->keys, keys);
    // This also accepts a group with nothing to compare; the search below insists on kByContent
    // and so never moves such a group.
    if (there.kind != GroupMatch::Kind::kNone) return Found(at->start, at->count);
  }
  const SourceWindow::Group* best = nullptr;
  uint64_t best_distance = UINT64_MAX;
  for (const SourceWindow::Group& c : window.groups()) {
    const uint64_t distance = Distance(c.start, predicted);
    // With groups in source order, `>=` keeps the earlier of two equally near. Testing the
    // distance first also spares judging groups that could not win.
    if (distance >= best_distance || taken.Has(c.start)) continue;
    if (JudgeKeys(c.keys, keys).kind != GroupMatch::Kind::kByContent) continue;
    best = &c;
    best_distance = distance;
  }
  if (best != nullptr) {
    const int64_t d = static_cast<int64_t>(best_distance);
    if (window.Holds(predicted - d, predicted + d)) return Found(best->start, best->count);
    return choice;
  }
  // That no place exists can be said only when the window holds the whole source.
  if (!window.HoldsAll()) return choice;
  bool only_taken = false;
  const SourceWindow::Group* like = nullptr;
  uint64_t like_distance = UINT64_MAX;
  for (const SourceWindow::Group& c : window.groups()) {
    if (taken.Has(c.start)) {
      if (JudgeKeys(c.keys, keys).kind == GroupMatch::Kind::kByContent) only_taken = true;
      continue;
    }
    const uint64_t distance = Distance(c.start, predicted);
    if (distance < like_distance && SharesALine(c.keys, keys)) {
      like = &c;
      like_distance = distance;
    }
  }
  if (like != nullptr) return NotFound(true, like->start, JudgeKeys(like->keys, keys), only_taken);
  // When the predicted place is taken or no group starts there, `there` still has its default
  // values and differs is false.
  return NotFound(at_free, at_free ? at->start : 0, there, only_taken);
}

Choice ChooseInIndex(const SourceGroupIndex& index, const GroupKeys& keys, int64_t predicted,
                     const TakenLines& taken) {
  // The test comes before the cast, which would turn a negative prediction into a huge line
  // number.
  const size_t at =
      predicted >= 1 ? index.GroupAt(static_cast<uint64_t>(predicted)) : SourceGroupIndex::kNone;
  const bool at_free = at != SourceGroupIndex::kNone && !taken.Has(index.start(at));
  GroupMatch there;
  if (at_free) {
    there = index.Judge(at, keys);
    if (there.kind != GroupMatch::Kind::kNone) return Found(index.start(at), index.count(at));
  }
  Choice choice;
  bool only_taken = false;
  uint64_t best = UINT64_MAX;
  size_t like = SourceGroupIndex::kNone;  // the nearest free group holding a line of it
  uint64_t like_distance = UINT64_MAX;
  for (const size_t c : index.Candidates(keys)) {
    const bool matches = index.Judge(c, keys).kind == GroupMatch::Kind::kByContent;
    if (taken.Has(index.start(c))) {
      if (matches) only_taken = true;
      continue;
    }
    const uint64_t distance = Distance(index.start(c), predicted);
    // A candidate that does not match is taken to share a line without asking SharesALine, so
    // Candidates must return only groups that do.
    if (!matches) {
      if (distance < like_distance) {
        like = c;
        like_distance = distance;
      }
      continue;
    }
    if (distance < best) {
      best = distance;
      choice = Found(index.start(c), index.count(c));
    }
  }
  if (choice.found) return choice;
  if (like != SourceGroupIndex::kNone)
    return NotFound(true, index.start(like), index.Judge(like, keys), only_taken);
  return NotFound(at_free, at_free ? index.start(at) : 0, there, only_taken);
}

// ChooseInIndex for one group, by reading the whole source once more.
Choice ChooseByReading(LineReader& in, const GroupKeys& keys, int64_t predicted,
                       const TakenLines& taken, LanguageIds& ids, LineGroup* group) {
  // With no output file the cursor only reads. The reader must stand at the start of the source,
  // or earlier groups would be missed.
  SourceCursor cursor(in, nullptr);
  std::vector<KeyLine> lines;
  Choice choice = NotFound(false, 0, {}, false);
  Choice like = choice;  // the nearest free group holding a line of it
  bool only_taken = false;
  uint64_t best = UINT64_MAX;
  uint64_t like_distance = UINT64_MAX;
  for (;;) {
    if (!cursor.TakeGroup(group)) {
      // When no group starts here, the line is still pending and has to be skipped, or the loop
      // would try it again forever. SkipLine fails only at the end of the source.
      if (!cursor.SkipLine()) break;
      continue;
    }
    const uint64_t start = group->first_line();
    KeysOfSource(*group, ids, &lines);
    const GroupMatch match = JudgeKeys(lines, keys);
    if (taken.Has(start)) {
      if (match.kind == GroupMatch::Kind::kByContent) only_taken = true;
      continue;
    }
    if (predicted >= 1 && start == static_cast<uint64_t>(predicted)) {
      // This return overrides a match already found at an earlier line, since the predicted place
      // comes before any other.
      if (match.kind != GroupMatch::Kind::kNone) return Found(start, group->count());
      // A match met earlier is kept. Otherwise this difference is only provisional: `best` is
      // untouched, so any later match replaces it.
      if (!choice.found) choice = NotFound(true, start, match, false);
    }
    const uint64_t distance = Distance(start, predicted);
    if (match.kind == GroupMatch::Kind::kByContent && distance < best) {
      best = distance;
      choice = Found(start, group->count());
    } else if (match.kind == GroupMatch::Kind::kNone && distance < like_distance &&
               SharesALine(lines, keys)) {
      like_distance = distance;
      like = NotFound(true, start, match, false);
    }
  }
  // A group sharing a line explains the failure better than whatever stands at the predicted
  // place, so it replaces that one, but never a match.
  if (!choice.found && like.differs) choice = like;
  choice.only_taken = !choice.found && only_taken;
  return choice;
}

// Which placements (in source order) form a longest run whose groups follow
// one another in the section's order.
std::vector<bool> InLongestOrderedRun(const std::vector<Placement>& placements) {
  // For groups 2, 0, 1 the placement of 0 replaces that of 2 as the end of the runs of length one,
  // then 1 extends it. The result is false, true, true.
  const size_t n = placements.size();
  std::vector<size_t> tails;  // per run length, the placement ending the run with the least group
  std::vector<size_t> before(n, SIZE_MAX);
  for (size_t i = 0; i < n; ++i) {
    // The groups of the placements in `tails` ascend, which the binary search relies on. It finds
    // the shortest run whose end is not below this group, and this placement takes over that end.
    const auto at =
        std::lower_bound(tails.begin(), tails.end(), placements[i].group,
                         [&](size_t t, size_t group) { return placements[t].group < group; });
    // The entry just before `at` ends the longest run this placement can extend; without one it
    // starts a run, and SIZE_MAX stays as its end mark.
    if (at != tails.begin()) before[i] = *(at - 1);
    if (at == tails.end()) {
      tails.push_back(i);
    } else {
      *at = i;
    }
  }
  std::vector<bool> in_run(n, false);
  // The run is walked backwards from the end of the longest one. Without placements the loop
  // starts at SIZE_MAX and does nothing.
  for (size_t i = tails.empty() ? SIZE_MAX : tails.back(); i != SIZE_MAX; i = before[i])
    in_run[i] = true;
  return in_run;
}

}  // namespace vox
