#include "place_rule.h"

namespace vox {
namespace {

PlaceChoice Found(const SourceGroup& group) {
  PlaceChoice choice;
  choice.verdict = PlaceChoice::Verdict::kFound;
  choice.start = group.start;
  choice.count = group.count;
  return choice;
}

PlaceChoice NotFound(const SourceGroup* there, const GroupMatch& match, bool only_used) {
  PlaceChoice choice;
  choice.verdict = PlaceChoice::Verdict::kNotFound;
  choice.why.differs = there != nullptr;
  choice.why.there_start = there != nullptr ? there->start : 0;
  choice.why.there = match;
  choice.why.only_used = only_used;
  return choice;
}

uint64_t Distance(uint64_t start, int64_t predicted) {
  const int64_t d = static_cast<int64_t>(start) - predicted;
  return static_cast<uint64_t>(d < 0 ? -d : d);
}

// Whether every group as near to `predicted` as `distance` is held.
bool HoldsAround(const SourceGroups& held, int64_t predicted, uint64_t distance) {
  const int64_t d = static_cast<int64_t>(distance);
  return held.Holds(predicted - d, predicted + d);
}

}  // namespace

PlaceChoice ChoosePlace(const SourceGroups& held, const GroupKeys& keys, int64_t predicted,
                        const UsedPlaces& used, SourceBeyond beyond) {
  if (!held.Holds(predicted, predicted)) return {};
  const SourceGroup* at = held.GroupAt(predicted);
  GroupMatch there;
  const bool at_free = at != nullptr && !used.Has(at->start);
  if (at_free) {
    there = JudgeKeys(at->keys, keys);
    if (there.kind != GroupMatch::Kind::kNone) return Found(*at);
  }
  // The nearest free group that matches.
  bool only_used = false;
  if (beyond.may_match || held.HoldsAll()) {
    const SourceGroup* best = nullptr;
    uint64_t best_distance = UINT64_MAX;
    for (const SourceGroup& c : held.groups()) {
      const uint64_t distance = Distance(c.start, predicted);
      if (distance >= best_distance || used.Has(c.start)) continue;
      if (JudgeKeys(c.keys, keys).kind != GroupMatch::Kind::kByContent) continue;
      best = &c;
      best_distance = distance;
    }
    if (best != nullptr) {
      if (HoldsAround(held, predicted, best_distance)) return Found(*best);
      return {};
    }
    if (!held.HoldsAll()) return {};
    for (const SourceGroup& c : held.groups())
      if (used.Has(c.start) && JudgeKeys(c.keys, keys).kind == GroupMatch::Kind::kByContent)
        only_used = true;
  }
  // None matches: the nearest free group that holds a line of it explains why.
  const SourceGroup* like = nullptr;
  uint64_t like_distance = UINT64_MAX;
  for (const SourceGroup& c : held.groups()) {
    const uint64_t distance = Distance(c.start, predicted);
    if (distance < like_distance && !used.Has(c.start) && SharesALine(c.keys, keys)) {
      like = &c;
      like_distance = distance;
    }
  }
  if (like != nullptr) {
    if (!HoldsAround(held, predicted, like_distance)) return {};
    return NotFound(like, JudgeKeys(like->keys, keys), only_used);
  }
  if (beyond.may_share && !held.HoldsAll()) return {};
  return NotFound(at_free ? at : nullptr, there, only_used);
}

}  // namespace vox
