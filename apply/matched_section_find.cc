// MatchedSection: the places of a section placed as a whole, found on the
// first reading of its groups.
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "failure.h"
#include "group_keys.h"
#include "matched_section.h"
#include "place_finder.h"
#include "place_rule.h"

namespace vox {
namespace {

// A group of the section as placing it needs it, read ahead of the one in hand.
struct PendingGroup {
  bool valid = false;
  uint64_t first = 0;  // as its header states
  uint64_t count = 0;
  GroupKeys keys;
};

// A group looked for after the others: where the next one stood at its
// predicted place, it was deleted or moved since.
struct DeferredGroup {
  size_t ordinal;
  int64_t predicted;
  PendingGroup group;
};

}  // namespace

int MatchedSection::FindPlaces(SectionGroups& groups, SectionPlaces* places, bool* in_order) {
  // The source is read again from its start; it must still be the file that
  // the rewrite read. A failure here is kept, and the section is still read
  // to its end for what its reading reports.
  std::optional<PlaceFinder> finder;
  finder.emplace(disk_, rewrite_.target_path(), rewrite_.original(), window_reach_);
  auto source_failed = [&] {
    if (failure_) return true;
    if (finder->error() == 0) return false;
    Fail(display_, finder->error(), finder->error_line());
    return true;
  };
  source_failed();
  LanguageIds& ids = finder->ids();
  UsedPlaces used;

  // Whether the source group at `predicted` is free and holds the lines of
  // `next` but not those of `keys`: where the translation's next group
  // stands, the group in hand was deleted or moved (as diff aligns lines,
  // the next one keeps its place). With `unlike` false, only whether the
  // next one stands there.
  auto next_stands_at = [&](const GroupKeys& keys, const GroupKeys& next, int64_t predicted,
                            bool unlike = true) {
    const SourceGroups& near = finder->near();
    if (predicted < 1 || !near.Holds(predicted, predicted)) return false;
    const SourceGroup* at = near.GroupAt(predicted);
    return at != nullptr && !used.Has(at->start) &&
           (!unlike || JudgeKeys(at->keys, keys).kind == GroupMatch::Kind::kNone) &&
           JudgeKeys(at->keys, next).kind == GroupMatch::Kind::kByContent;
  };

  PendingGroup hand;
  PendingGroup ahead;
  auto read_ahead = [&]() {
    TranslationGroup* g = groups.Next();
    ahead.valid = g != nullptr;
    if (g == nullptr || failure_) return;
    ahead.first = g->first;
    ahead.count = g->count;
    KeysOfTranslation(g->lines, LanguageOf(*g), ids, &ahead.keys);
  };
  std::vector<DeferredGroup> deferred;
  // Decides the place of a group; false when the source could not be read.
  // `keep_free` (0: none) is a place the group must not take: it is then
  // left undecided.
  auto place = [&](const PendingGroup& group, int64_t predicted, PlaceChoice* choice,
                   int64_t keep_free = 0) {
    *choice = finder->Choose(group.keys, predicted, used);
    if (source_failed()) return false;
    if (choice->verdict != PlaceChoice::Verdict::kFound) return true;
    if (keep_free >= 1 && choice->start == static_cast<uint64_t>(keep_free)) {
      choice->verdict = PlaceChoice::Verdict::kUndecided;
      return true;
    }
    used.Add(choice->start);
    return true;
  };

  int64_t shift = 0;  // of the lines after the last group placed
  uint64_t last_start = 0;
  *in_order = true;
  groups.Rewind();
  read_ahead();
  for (size_t ordinal = 0; ahead.valid; ++ordinal) {
    std::swap(hand, ahead);
    read_ahead();
    if (failure_) {
      places->AddLeft();
      continue;
    }
    const int64_t predicted = static_cast<int64_t>(hand.first) + shift;
    finder->MoveTo(predicted);
    if (source_failed()) {
      places->AddLeft();
      continue;
    }
    if (ahead.valid && next_stands_at(hand.keys, ahead.keys, predicted)) {
      places->AddLater();
      deferred.push_back({ordinal, predicted, hand});
      shift = predicted - static_cast<int64_t>(ahead.first);
      continue;
    }
    // Where the next group stands at its own predicted place, the group in
    // hand does not take that place from it (a group alike that changed
    // since, or moved): it is looked for once the others have theirs.
    const int64_t next_predicted = static_cast<int64_t>(ahead.first) + shift;
    const bool next_at_its_place = ahead.valid && next_predicted != predicted &&
                                   next_stands_at(hand.keys, ahead.keys, next_predicted, false);
    PlaceChoice choice;
    if (!place(hand, predicted, &choice, next_at_its_place ? next_predicted : 0)) {
      places->AddLeft();
      continue;
    }
    if (choice.verdict == PlaceChoice::Verdict::kUndecided) {
      places->AddLater();
      deferred.push_back({ordinal, predicted, hand});
      continue;
    }
    places->Add(hand.first, choice);
    if (choice.verdict != PlaceChoice::Verdict::kFound) continue;
    if (choice.start <= last_start) *in_order = false;
    last_start = choice.start;
    shift = ShiftAfter(choice.start, choice.count, hand.first, hand.count);
  }
  // The groups deleted or moved since, once the others have their places.
  for (const DeferredGroup& d : deferred) {
    PlaceChoice choice;
    if (failure_ || !place(d.group, d.predicted, &choice)) break;
    places->Settle(d.ordinal, choice);
    if (choice.verdict == PlaceChoice::Verdict::kFound) *in_order = false;
  }
  if (const int error = groups.error(); error != 0) return error;
  // Whatever the source holds beyond the last place is met as the whole
  // source would be: a refusal anywhere fails it before a place is shown.
  if (!failure_) {
    finder->ReadToEnd();
    source_failed();
  }
  return 0;
}

}  // namespace vox
