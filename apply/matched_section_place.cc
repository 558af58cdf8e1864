// MatchedSection: a section placed as a whole, once a group did not stand at
// its stated place: its groups written at the places found.
#include <algorithm>
#include <vector>

#include "failure.h"
#include "group_match.h"
#include "matched_section.h"
#include "output_file.h"
#include "source_cursor.h"
#include "source_reading.h"
#include "stored_section.h"

namespace vox {

void MatchedSection::WritePlacedGroup(TranslationGroup& group, uint64_t start, uint32_t count) {
  SourceCursor& cursor = *cursor_;
  OutputFile& out = rewrite_.writer();
  cursor.CopyUpTo(start);
  cursor.DropLines(count, &source_group_);
  // The places were found by hashes; the lines themselves decide.
  if (MatchGroup(group.lines, LanguageOf(group), EntriesOf(source_group_)).kind ==
      GroupMatch::Kind::kNone) {
    for (const LineEntry& e : EntriesOf(source_group_)) out.WriteLine(e.text);
    GroupFacts facts;
    facts.From(group);
    reporter_.Fail(display_, NotAppliedText(facts, "its lines stand nowhere in the source"));
    return;
  }
  const bool applied = !Refused(source_group_, start) && WriteGroup(group, start);
  CountMove(applied, start, count, group);
}

void MatchedSection::WriteOutOfOrder(SectionGroups& groups, std::vector<Placement>& placements) {
  std::sort(placements.begin(), placements.end(),
            [](const Placement& a, const Placement& b) { return a.start < b.start; });
  // The groups of a longest run of places that follows the section's order
  // are read once more in that order; the others (a block moved, say) are
  // kept from a reading before, so that the section is never read once per
  // group out of order.
  const std::vector<bool> in_run = InLongestOrderedRun(placements);
  std::vector<size_t> kept_groups;  // ordinals, ascending
  for (size_t k = 0; k < placements.size(); ++k)
    if (!in_run[k]) kept_groups.push_back(placements[k].group);
  std::sort(kept_groups.begin(), kept_groups.end());
  StoredSection kept;
  if (!kept_groups.empty()) {
    groups.Rewind();
    size_t ordinal = 0;
    for (TranslationGroup* g = groups.Next(); g != nullptr && kept.size() < kept_groups.size();
         g = groups.Next(), ++ordinal) {
      if (ordinal == kept_groups[kept.size()]) kept.Add(*g);
    }
    if (const int error = groups.error(); error != 0) {
      Fail(vox_name_, error);
      return;
    }
  }
  groups.Rewind();
  for (size_t k = 0; k < placements.size(); ++k) {
    const Placement& p = placements[k];
    TranslationGroup* g = nullptr;
    if (in_run[k]) {
      g = groups.At(p.group);
    } else {
      const auto at = std::lower_bound(kept_groups.begin(), kept_groups.end(), p.group);
      g = kept.At(static_cast<size_t>(at - kept_groups.begin()));
    }
    if (g == nullptr) {
      // The section gave fewer groups than when their places were found.
      const int error = groups.error();
      Fail(vox_name_, error != 0 ? error : kChangedMeanwhile);
      return;
    }
    WritePlacedGroup(*g, p.start, p.count);
    if (failure_) return;
  }
}

void MatchedSection::WritePlaced(SectionGroups& groups, const SectionPlaces& places,
                                 bool in_order) {
  // The first line of each group follows from the places, as they were
  // found; the groups not placed are shown, each with why, in the section's
  // order, also once the source has failed.
  std::vector<Placement> placements;
  SectionPlaces::Reader reader(places);
  groups.Rewind();
  size_t ordinal = 0;
  for (TranslationGroup* g = groups.Next(); g != nullptr; g = groups.Next(), ++ordinal) {
    const GroupPlace place = reader.Next(g->first);
    if (place.kind == GroupPlace::Kind::kNotPlaced) {
      GroupFacts facts;
      facts.From(*g);
      const NotFoundReason& why = place.why;
      const std::string_view tag = why.differs && why.there.line < g->lines.count()
                                       ? g->lines.entry(why.there.line).tag
                                       : std::string_view();
      reporter_.Fail(display_, NotAppliedText(facts, WhyNotFound(facts, why, tag)));
    }
    if (place.kind != GroupPlace::Kind::kPlaced) continue;
    if (!in_order) {
      placements.push_back({place.start, place.count, ordinal});
    } else if (!failure_) {
      WritePlacedGroup(*g, place.start, place.count);
    }
  }
  if (failure_) return;
  if (!in_order) {
    WriteOutOfOrder(groups, placements);
    if (failure_) return;
  }
  if (const int error = groups.error(); error != 0) {
    Fail(vox_name_, error);
    return;
  }
  NoteMoves(tally_);
  cursor_->CopyRest();
}

int MatchedSection::Place(SectionGroups& groups) {
  if (failure_) return 0;
  placed_ = true;
  SectionPlaces places;
  bool in_order = true;
  if (const int error = FindPlaces(groups, &places, &in_order); error != 0) return error;
  if (failure_) return 0;
  // Written anew from the first line: the source must still be the file
  // that was read to place the groups.
  const FileStatus indexed = rewrite_.original();
  if (const int error = Open(nullptr); error != 0) {
    Fail(rewrite_.ShownName(display_), error);
    return 0;
  }
  if (!SameFileState(rewrite_.original(), indexed)) {
    Fail(display_, kChangedMeanwhile);
    return 0;
  }
  // What was noted while the groups were written as they came is noted anew.
  remarks_.clear();
  tally_ = {};
  grown_ = 0;
  WritePlaced(groups, places, in_order);
  return 0;
}

}  // namespace vox
