// CheckedSection: a section placed as a whole, once a group did not stand at
// its stated place.
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "checked_section.h"
#include "failure.h"
#include "group_match.h"
#include "line_reader.h"
#include "output_file.h"
#include "place_choice.h"
#include "scoped_fd.h"
#include "source_cursor.h"
#include "source_group_index.h"
#include "source_window.h"
#include "stored_section.h"

namespace vox {
namespace {

// The same file with the same content as far as its status tells.
bool SameFileState(const FileStatus& a, const FileStatus& b) {
  return a.id == b.id && a.size == b.size;
}

}  // namespace

void CheckedSection::Places::Add(int64_t offset, uint32_t count) {
  if (offset > INT32_MIN && offset <= INT32_MAX) {
    offsets_.push_back(static_cast<int32_t>(offset));
  } else {
    offsets_.push_back(kFar);
    far_.emplace_back(counts_.size(), offset);
  }
  counts_.push_back(static_cast<uint8_t>(count));
}

void CheckedSection::Places::Set(size_t i, int64_t offset, uint32_t count) {
  if (offset > INT32_MIN && offset <= INT32_MAX) {
    offsets_[i] = static_cast<int32_t>(offset);
  } else {
    offsets_[i] = kFar;
    const auto at =
        std::lower_bound(far_.begin(), far_.end(), i,
                         [](const std::pair<size_t, int64_t>& f, size_t n) { return f.first < n; });
    far_.emplace(at, i, offset);
  }
  counts_[i] = static_cast<uint8_t>(count);
}

int64_t CheckedSection::Places::offset(size_t i) const {
  if (offsets_[i] != kFar) return offsets_[i];
  const auto at =
      std::lower_bound(far_.begin(), far_.end(), i,
                       [](const std::pair<size_t, int64_t>& f, size_t n) { return f.first < n; });
  return at->second;
}

int CheckedSection::FindPlaces(SectionGroups& groups, Places* places, bool* in_order) {
  // The source is read again from its start; it must still be the file that
  // the rewrite read. A failure here is kept, and the section is still read
  // to its end for what its reading reports.
  const FileStatus original = rewrite_.original();
  const std::string& target = rewrite_.target_path();
  Fd fd = -1;
  if (const int error = disk_.OpenRead(target, &fd); error != 0) Fail(display_, error);
  std::optional<ScopedFd> closing;
  if (fd != -1) closing.emplace(disk_, fd);
  if (!failure_) {
    FileStatus now;
    if (const int error = disk_.FdStat(fd, &now); error != 0) {
      Fail(display_, error);
    } else if (!SameFileState(now, original)) {
      Fail(display_, kChangedMeanwhile);
    }
  }
  std::optional<LineReader> in;
  std::optional<SourceWindow> window;
  LanguageIds ids;
  if (!failure_) {
    in.emplace(disk_, fd, LineCheck::kSource);
    window.emplace(*in, ids, window_reach_);
  }
  // The whole source indexed, only for a group that the window cannot place.
  std::optional<SourceGroupIndex> index;
  auto source_failed = [&](LineReader& reader) {
    if (reader.error() == 0) return false;
    Fail(display_, reader.error(), reader.error_line());
    return true;
  };

  // Reads the whole source with `use`; a failure fails the rewrite.
  auto ReadWholeSource = [&](const auto& use) {
    Fd whole = -1;
    if (const int error = disk_.OpenRead(target, &whole); error != 0) {
      Fail(display_, error);
      return Choice{};
    }
    ScopedFd closing_whole(disk_, whole);
    LineReader all(disk_, whole, LineCheck::kSource);
    Choice choice = use(all);
    if (source_failed(all)) return Choice{};
    return choice;
  };
  size_t readings_left = kReadingsBeforeIndex;

  // The place of a group whose keys are `keys`, predicted at `predicted`.
  TakenLines taken;
  auto choose = [&](const GroupKeys& keys, int64_t predicted) {
    Choice choice = ChooseInWindow(*window, keys, predicted, taken);
    if (choice.decided) return choice;
    // A few groups are placed by reading the source once more each; past
    // them the whole source is indexed once.
    if (!index && readings_left > 0) {
      --readings_left;
      return ReadWholeSource([&](LineReader& all) {
        return ChooseByReading(all, keys, predicted, taken, ids, &source_group_);
      });
    }
    if (!index) {
      index.emplace();
      ReadWholeSource([&](LineReader& all) {
        index->Scan(all, ids);
        return Choice{};
      });
    }
    if (failure_) return Choice{};
    return ChooseInIndex(*index, keys, predicted, taken);
  };
  // Whether the source group at `predicted` is free and holds the lines of
  // `keys`: where the translation's next group stands, the group in hand was
  // deleted or moved (as diff aligns lines, the next one keeps its place).
  auto next_stands_at = [&](const GroupKeys& keys, const GroupKeys& next, int64_t predicted) {
    if (predicted < 1 || !window->Holds(predicted, predicted)) return false;
    const SourceWindow::Group* at = window->GroupAt(predicted);
    return at != nullptr && !taken.Has(at->start) &&
           JudgeKeys(at->keys, keys).kind == GroupMatch::Kind::kNone &&
           JudgeKeys(at->keys, next).kind == GroupMatch::Kind::kByContent;
  };

  // The group in hand and the one after it, read ahead.
  struct Pending {
    bool valid = false;
    GroupFacts facts;
    GroupKeys keys;
  };
  Pending hand;
  Pending ahead;
  auto read_ahead = [&]() {
    TranslationGroup* g = groups.Next();
    ahead.valid = g != nullptr;
    if (g == nullptr || failure_) return;
    ahead.facts.From(*g);
    KeysOfTranslation(g->lines, LanguageOf(*g), ids, &ahead.keys);
  };
  // Groups found after the others: ordinal, predicted place, facts and keys.
  struct Deferred {
    size_t ordinal;
    int64_t predicted;
    Pending group;
  };
  std::vector<Deferred> deferred;
  // The message for a group not placed.
  auto why_not = [&](const Pending& group, const Choice& choice) {
    // The language of the group line that the source group differs in.
    std::string_view tag;
    for (size_t k = 0; k < group.keys.entries.size(); ++k)
      if (group.keys.entries[k] == choice.there.line) tag = ids.Tag(group.keys.lines[k].language);
    return NotAppliedText(group.facts, WhyNotFound(group.facts, choice.differs, choice.there_start,
                                                   choice.there, tag, choice.only_taken));
  };

  int64_t shift = 0;  // of the lines after the last group placed
  MoveTally tally;
  std::vector<std::pair<size_t, std::string>> not_applied;  // shown once every place is known
  uint64_t last_start = 0;
  *in_order = true;
  groups.Rewind();
  read_ahead();
  for (size_t ordinal = 0; ahead.valid; ++ordinal) {
    std::swap(hand, ahead);
    read_ahead();
    if (failure_) {
      places->AddNotPlaced();
      continue;
    }
    const GroupFacts& g = hand.facts;
    const int64_t predicted = static_cast<int64_t>(g.first) + shift;
    window->MoveTo(predicted);
    if (source_failed(*in)) {
      places->AddNotPlaced();
      continue;
    }
    if (ahead.valid && next_stands_at(hand.keys, ahead.keys, predicted)) {
      places->AddNotPlaced();
      deferred.push_back({ordinal, predicted, hand});
      shift = predicted - static_cast<int64_t>(ahead.facts.first);
      continue;
    }
    const Choice choice = choose(hand.keys, predicted);
    if (failure_) {
      places->AddNotPlaced();
      continue;
    }
    if (!choice.found) {
      not_applied.emplace_back(ordinal, why_not(hand, choice));
      places->AddNotPlaced();
      continue;
    }
    taken.Add(choice.start);
    places->Add(static_cast<int64_t>(choice.start) - static_cast<int64_t>(g.first), choice.count);
    if (choice.start <= last_start) *in_order = false;
    last_start = choice.start;
    tally.Add(static_cast<int64_t>(choice.start) - static_cast<int64_t>(g.first));
    shift = ShiftAfter(choice.start, choice.count, g.first, g.count);
  }
  // The groups deleted or moved since, once the others have their places.
  for (const Deferred& d : deferred) {
    if (failure_) break;
    const GroupFacts& g = d.group.facts;
    const Choice choice = choose(d.group.keys, d.predicted);
    if (failure_) break;
    if (!choice.found) {
      not_applied.emplace_back(d.ordinal, why_not(d.group, choice));
      continue;
    }
    taken.Add(choice.start);
    places->Set(d.ordinal, static_cast<int64_t>(choice.start) - static_cast<int64_t>(g.first),
                choice.count);
    *in_order = false;
    tally.Add(static_cast<int64_t>(choice.start) - static_cast<int64_t>(g.first));
  }
  std::stable_sort(not_applied.begin(), not_applied.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  if (const int error = groups.error(); error != 0) return error;
  // Whatever the source holds beyond the last place is met as the whole
  // source would be: a refusal anywhere fails it before a place is shown.
  if (!failure_) {
    window->ReadToEnd();
    source_failed(*in);
  }
  if (failure_) return 0;
  for (const auto& [ordinal, text] : not_applied) reporter_.Fail(display_, text);
  NoteMoves(tally);
  return 0;
}

void CheckedSection::WritePlacedGroup(TranslationGroup& group, uint64_t start, uint32_t count) {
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
  if (Refused(source_group_, start)) return;
  WriteGroup(group, start);
}

void CheckedSection::WritePlaced(SectionGroups& groups, const Places& places, bool in_order) {
  // The first line of each group follows from the places, as they were found.
  std::vector<Placement> placements;
  size_t i = 0;
  groups.Rewind();
  for (TranslationGroup* g = groups.Next(); g != nullptr && i < places.size();
       g = groups.Next(), ++i) {
    if (!places.placed(i)) continue;
    const uint64_t start = static_cast<uint64_t>(static_cast<int64_t>(g->first) + places.offset(i));
    const uint32_t count = places.count(i);
    if (in_order) {
      WritePlacedGroup(*g, start, count);
      if (failure_) return;
    } else {
      placements.push_back({start, count, i});
    }
  }
  if (!in_order) {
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
  if (const int error = groups.error(); error != 0) {
    Fail(vox_name_, error);
    return;
  }
  cursor_->CopyRest();
}

int CheckedSection::Place(SectionGroups& groups) {
  if (failure_) return 0;
  placed_ = true;
  Places places;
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
  WritePlaced(groups, places, in_order);
  return 0;
}

}  // namespace vox
