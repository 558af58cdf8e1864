#include "checked_section.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "applied_group.h"
#include "failure_text.h"
#include "group_match.h"
#include "line_reader.h"
#include "output_file.h"
#include "scoped_fd.h"
#include "source_group_index.h"
#include "source_line.h"
#include "source_window.h"
#include "stored_section.h"
#include "translated_line_checks.h"
#include "write_active.h"

namespace vox {
namespace {

// The same file with the same content as far as its status tells.
bool SameFileState(const FileStatus& a, const FileStatus& b) {
  return a.id == b.id && a.size == b.size;
}

std::string Numbers(uint64_t first, uint64_t count) {
  return "[" + std::to_string(first) + ":" + std::to_string(count) + "]";
}

// The lines after a group stand where they stood when it was extracted,
// moved by as much as the group's end moved.
int64_t ShiftAfter(uint64_t start, uint64_t count, uint64_t first, uint64_t stated_count) {
  return static_cast<int64_t>(start + count) - static_cast<int64_t>(first + stated_count);
}

std::string Signed(int64_t n) { return (n > 0 ? "+" : "") + std::to_string(n); }

}  // namespace

CheckedSection::CheckedSection(FoldedNames& names, Reporter& reporter, std::string display,
                               std::string_view vox_name, std::string_view tag,
                               std::string_view section_language, int64_t window_reach)
    : disk_(names.disk()),
      reporter_(reporter),
      display_(std::move(display)),
      vox_name_(vox_name),
      tag_(tag),
      section_language_(section_language),
      window_reach_(window_reach),
      rewrite_(names) {}

int CheckedSection::Begin(const std::string& path, const LocatedSource& source) {
  path_ = path;
  return Open(&source);
}

SectionApplier::Outcome CheckedSection::Apply(TranslationGroup& group) {
  return ApplyAtStatedPlace(group) ? Outcome::kTaken : Outcome::kPlaceWhole;
}

int CheckedSection::Open(const LocatedSource* source) {
  cursor_.reset();
  const int error = rewrite_.Begin(path_, source);
  if (error == 0) cursor_.emplace(rewrite_.reader(), &rewrite_.writer());
  return error;
}

int CheckedSection::Fail(const std::string& file, int error, uint64_t line) {
  cursor_.reset();
  rewrite_.Abandon();
  if (!failure_) {
    failure_.error = error;
    failure_.file = file;
    failure_.reason = line != 0 ? AtLine(line, error) : std::string(FailureText(error));
  }
  return error;
}

std::string_view CheckedSection::LanguageOf(const TranslationGroup& group) const {
  return section_language_.empty() ? MainLanguage(group.lines) : section_language_;
}

bool CheckedSection::Refused(const LineGroup& source, uint64_t start) {
  // The text after an annotation is lost when its line is written anew.
  // (A translation line that would lose text is refused as it is read.)
  for (uint32_t i = 0; i < source.count(); ++i) {
    if (source.entry(i).hides_text) {
      Fail(display_, kHiddenText, start + i);
      return true;
    }
  }
  return false;
}

void CheckedSection::WriteGroup(const TranslationGroup& group, uint64_t start) {
  const std::string_view language = LanguageOf(group);
  const uint32_t main = group.lines.IndexOfTag(language);
  const LineEntry& translated = group.lines.entry(main);
  const uint32_t in_source = source_group_.IndexOfTag(language);
  const uint32_t from = TranslatedFrom(source_group_, in_source);
  const TranslatedLineCheck check =
      CheckTranslatedLine(translated.code, source_group_.entry(from).code);
  // A string left open could not compile; the source group stays.
  if (check.leaves_string_open) {
    for (const LineEntry& e : EntriesOf(source_group_)) rewrite_.writer().WriteLine(e.text);
    source_group_.Clear();
    remarks_.push_back({true, "line " + std::to_string(group.line_numbers[main]) +
                                  ": a quote of the translated line has no pair, group " +
                                  Numbers(group.first, group.count) + " for " + display_ +
                                  " not applied"});
    return;
  }
  // A translator may move a SAY to fit a longer text; anything else that
  // differs outside the strings is worth a look.
  if (check.code_differs) {
    remarks_.push_back({false, "line " + std::to_string(group.line_numbers[main]) +
                                   ": its code outside the strings differs from " + display_ +
                                   " line " + std::to_string(start + from) + ", applied"});
  }
  active_.assign(tag_.empty() ? ActiveLanguage(source_group_, kDefaultTag) : tag_);
  PutTranslatedLine(source_group_, in_source, translated, &code_);
  // A line of kLongLine characters or more could not be read back.
  if (WriteActive(source_group_, rewrite_.writer(), active_) >= kLongLine)
    Fail(display_, kLongOutput, start);
}

void CheckedSection::MoveTally::Add(int64_t by) {
  if (by == 0) return;
  least = moved == 0 ? by : std::min(least, by);
  most = moved == 0 ? by : std::max(most, by);
  ++moved;
}

void CheckedSection::NoteMoves(const MoveTally& tally) {
  if (tally.moved == 0) return;
  std::string note = display_ + ": " + std::to_string(tally.moved) +
                     (tally.moved == 1 ? " group was found away from its stated place"
                                       : " groups were found away from their stated places") +
                     ", moved by " + Signed(tally.least);
  if (tally.most != tally.least) note += " to " + Signed(tally.most);
  note +=
      (tally.most == tally.least && (tally.least == 1 || tally.least == -1)) ? " line" : " lines";
  reporter_.Note(note);
}

bool CheckedSection::ApplyAtStatedPlace(TranslationGroup& group) {
  if (failure_ || !cursor_) return true;
  SourceCursor& cursor = *cursor_;
  const int64_t predicted = static_cast<int64_t>(group.first) + shift_;
  // The source group's lines are most likely the translation's after its
  // main line, as the extraction wrote them (a language-independent line
  // before it).
  const std::string_view main = LanguageOf(group);
  std::span<const LineEntry> like = EntriesOf(group.lines);
  bool as_extracted = true;
  while (!like.empty() && !SameTag(like.front().tag, main)) {
    if (!SameTag(like.front().tag, kNeutralTag)) as_extracted = false;
    like = like.subspan(1);
  }
  if (!like.empty()) like = like.subspan(1);
  if (predicted < 1 || !cursor.CopyUpTo(static_cast<uint64_t>(predicted)) ||
      !cursor.TakeGroup(&source_group_, like) || cursor.lost_line())
    return false;
  // Translation lines that source lines were taken apart as stand in the
  // source group by their making (the translation holds one line per
  // language); when some were not met, the groups are compared.
  if ((!as_extracted || cursor.taken_as_offered() < like.size()) &&
      MatchGroup(group.lines, main, EntriesOf(source_group_)).kind == GroupMatch::Kind::kNone)
    return false;
  // The source lines the group stands for (writing it may add one).
  const uint32_t count = source_group_.count();
  if (!Refused(source_group_, static_cast<uint64_t>(predicted)))
    WriteGroup(group, static_cast<uint64_t>(predicted));
  tally_.Add(shift_);
  shift_ = ShiftAfter(static_cast<uint64_t>(predicted), count, group.first, group.count);
  return true;
}

std::string CheckedSection::NotAppliedText(const TranslationGroup& group,
                                           std::string_view why) const {
  std::string text = "group " + Numbers(group.first, group.count) + " (" + vox_name_ + " line " +
                     std::to_string(group.header_line) + ") not applied: ";
  text += why;
  return text;
}

std::string CheckedSection::WhyNotFound(const TranslationGroup& group, bool differs,
                                        uint64_t there_start, const GroupMatch& there,
                                        bool only_taken) const {
  if (only_taken) return "its lines stand only at places that other groups of the section took";
  if (differs) {
    const LineEntry& line = group.lines.entry(there.line);
    const std::string own = std::string(line.tag) + " line (" + vox_name_ + " line " +
                            std::to_string(group.line_numbers[there.line]) + ")";
    if (there.missing) {
      return "the source group at line " + std::to_string(there_start) + " holds no " +
             std::string(line.tag) + " line for its " + own +
             ": deleted since, or a tag that is neither the section's nor the source's";
    }
    return "its " + own + " differs from source line " +
           std::to_string(there_start + there.source_line) + ": changed since";
  }
  return "its lines stand nowhere in the source";
}

void CheckedSection::Places::Add(int64_t offset, uint32_t count) {
  if (offset > INT32_MIN && offset <= INT32_MAX) {
    offsets_.push_back(static_cast<int32_t>(offset));
  } else {
    offsets_.push_back(kFar);
    far_.emplace_back(counts_.size(), offset);
  }
  counts_.push_back(static_cast<uint8_t>(count));
}

int64_t CheckedSection::Places::offset(size_t i) const {
  if (offsets_[i] != kFar) return offsets_[i];
  const auto at =
      std::lower_bound(far_.begin(), far_.end(), i,
                       [](const std::pair<size_t, int64_t>& f, size_t n) { return f.first < n; });
  return at->second;
}

namespace {

// Lines that a group of the section has taken as its place, by first line.
class TakenLines {
 public:
  bool Has(uint64_t line) const {
    const size_t word = static_cast<size_t>(line / 64);
    return word < bits_.size() && (bits_[word] >> (line % 64) & 1) != 0;
  }
  void Add(uint64_t line) {
    const size_t word = static_cast<size_t>(line / 64);
    if (word >= bits_.size()) bits_.resize(word + 1);
    bits_[word] |= uint64_t{1} << (line % 64);
  }

 private:
  std::vector<uint64_t> bits_;
};

// Groups that the window cannot place are placed by reading the whole source
// once more each, up to this many; then the source is indexed.
constexpr size_t kReadingsBeforeIndex = 2;

// One decision of where a group goes.
struct Choice {
  bool decided = false;  // false: what was looked at cannot tell
  bool found = false;
  uint64_t start = 0;
  uint32_t count = 0;
  // Not found: the source group at the predicted place and how it differs,
  // when one starts there; whether its lines stand at places other groups took.
  bool differs = false;
  uint64_t there_start = 0;
  GroupMatch there;
  bool only_taken = false;
};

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

uint64_t Distance(uint64_t start, int64_t predicted) {
  const int64_t d = static_cast<int64_t>(start) - predicted;
  return static_cast<uint64_t>(d < 0 ? -d : d);
}

// The place of a group: its predicted place when the source group there
// matches; else the nearest place where its lines stand, before or after, of
// two as near the earlier. A group with nothing to compare is never looked
// for away from its place. Decided from the window only when it holds every
// group that could be nearer.
Choice ChooseInWindow(const SourceWindow& window, const GroupKeys& keys, int64_t predicted,
                      const TakenLines& taken) {
  Choice choice;
  if (!window.Holds(predicted, predicted)) return choice;
  const SourceWindow::Group* at = window.GroupAt(predicted);
  GroupMatch there;
  const bool at_free = at != nullptr && !taken.Has(at->start);
  if (at_free) {
    there = JudgeKeys(at->keys, keys);
    if (there.kind != GroupMatch::Kind::kNone) return Found(at->start, at->count);
  }
  const SourceWindow::Group* best = nullptr;
  uint64_t best_distance = UINT64_MAX;
  for (const SourceWindow::Group& c : window.groups()) {
    const uint64_t distance = Distance(c.start, predicted);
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
  if (!window.HoldsAll()) return choice;
  bool only_taken = false;
  for (const SourceWindow::Group& c : window.groups())
    if (taken.Has(c.start) && JudgeKeys(c.keys, keys).kind == GroupMatch::Kind::kByContent)
      only_taken = true;
  return NotFound(at_free, at_free ? at->start : 0, there, only_taken);
}

Choice ChooseInIndex(const SourceGroupIndex& index, const GroupKeys& keys, int64_t predicted,
                     const TakenLines& taken) {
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
  for (const size_t c : index.Candidates(keys)) {
    if (index.Judge(c, keys).kind != GroupMatch::Kind::kByContent) continue;
    if (taken.Has(index.start(c))) {
      only_taken = true;
      continue;
    }
    const uint64_t distance = Distance(index.start(c), predicted);
    if (distance < best) {
      best = distance;
      choice = Found(index.start(c), index.count(c));
    }
  }
  if (choice.found) return choice;
  return NotFound(at_free, at_free ? index.start(at) : 0, there, only_taken);
}

// ChooseInIndex for one group, by reading the whole source once more.
Choice ChooseByReading(LineReader& in, const GroupKeys& keys, int64_t predicted,
                       const TakenLines& taken, LanguageIds& ids, LineGroup* group) {
  SourceCursor cursor(in, nullptr);
  std::vector<KeyLine> lines;
  Choice choice = NotFound(false, 0, {}, false);
  bool only_taken = false;
  uint64_t best = UINT64_MAX;
  for (;;) {
    if (!cursor.TakeGroup(group)) {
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
      if (match.kind != GroupMatch::Kind::kNone) return Found(start, group->count());
      if (!choice.found) choice = NotFound(true, start, match, false);
    }
    const uint64_t distance = Distance(start, predicted);
    if (match.kind == GroupMatch::Kind::kByContent && distance < best) {
      best = distance;
      choice = Found(start, group->count());
    }
  }
  choice.only_taken = !choice.found && only_taken;
  return choice;
}

// Which placements (in source order) form a longest run whose groups follow
// one another in the section's order.
std::vector<bool> InLongestOrderedRun(const std::vector<CheckedSection::Placement>& placements) {
  const size_t n = placements.size();
  std::vector<size_t> tails;  // per run length, the placement ending the run with the least group
  std::vector<size_t> before(n, SIZE_MAX);
  for (size_t i = 0; i < n; ++i) {
    const auto at =
        std::lower_bound(tails.begin(), tails.end(), placements[i].group,
                         [&](size_t t, size_t group) { return placements[t].group < group; });
    if (at != tails.begin()) before[i] = *(at - 1);
    if (at == tails.end()) {
      tails.push_back(i);
    } else {
      *at = i;
    }
  }
  std::vector<bool> in_run(n, false);
  for (size_t i = tails.empty() ? SIZE_MAX : tails.back(); i != SIZE_MAX; i = before[i])
    in_run[i] = true;
  return in_run;
}

}  // namespace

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

  TakenLines taken;
  GroupKeys keys;
  int64_t shift = 0;  // of the lines after the last group placed
  MoveTally tally;
  std::vector<std::string> not_applied;  // shown once every place is known
  uint64_t last_start = 0;
  *in_order = true;
  groups.Rewind();
  for (TranslationGroup* g = groups.Next(); g != nullptr; g = groups.Next()) {
    if (failure_) {
      places->AddNotPlaced();
      continue;
    }
    KeysOfTranslation(g->lines, LanguageOf(*g), ids, &keys);
    const int64_t predicted = static_cast<int64_t>(g->first) + shift;
    window->MoveTo(predicted);
    if (source_failed(*in)) {
      places->AddNotPlaced();
      continue;
    }
    Choice choice = ChooseInWindow(*window, keys, predicted, taken);
    if (!choice.decided) {
      // A few groups are placed by reading the source once more each; past
      // them the whole source is indexed once.
      if (!index && readings_left > 0) {
        --readings_left;
        choice = ReadWholeSource([&](LineReader& all) {
          return ChooseByReading(all, keys, predicted, taken, ids, &source_group_);
        });
      } else {
        if (!index) {
          index.emplace();
          ReadWholeSource([&](LineReader& all) {
            index->Scan(all, ids);
            return Choice{};
          });
        }
        if (!failure_) choice = ChooseInIndex(*index, keys, predicted, taken);
      }
      if (failure_) {
        places->AddNotPlaced();
        continue;
      }
    }
    if (!choice.found) {
      not_applied.push_back(NotAppliedText(*g, WhyNotFound(*g, choice.differs, choice.there_start,
                                                           choice.there, choice.only_taken)));
      places->AddNotPlaced();
      continue;
    }
    taken.Add(choice.start);
    places->Add(static_cast<int64_t>(choice.start) - predicted, choice.count);
    if (choice.start <= last_start) *in_order = false;
    last_start = choice.start;
    tally.Add(static_cast<int64_t>(choice.start) - static_cast<int64_t>(g->first));
    shift = ShiftAfter(choice.start, choice.count, g->first, g->count);
  }
  if (const int error = groups.error(); error != 0) return error;
  // Whatever the source holds beyond the last place is met as the whole
  // source would be: a refusal anywhere fails it before a place is shown.
  if (!failure_) {
    window->ReadToEnd();
    source_failed(*in);
  }
  if (failure_) return 0;
  for (const std::string& text : not_applied) reporter_.Fail(display_, text);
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
    reporter_.Fail(display_, NotAppliedText(group, "its lines stand nowhere in the source"));
    return;
  }
  if (Refused(source_group_, start)) return;
  WriteGroup(group, start);
}

void CheckedSection::WritePlaced(SectionGroups& groups, const Places& places, bool in_order) {
  // The first line of each group follows from the places, as they were found.
  std::vector<Placement> placements;
  int64_t shift = 0;
  size_t i = 0;
  groups.Rewind();
  for (TranslationGroup* g = groups.Next(); g != nullptr && i < places.size();
       g = groups.Next(), ++i) {
    if (!places.placed(i)) continue;
    const uint64_t start =
        static_cast<uint64_t>(static_cast<int64_t>(g->first) + shift + places.offset(i));
    const uint32_t count = places.count(i);
    if (in_order) {
      WritePlacedGroup(*g, start, count);
      if (failure_) return;
    } else {
      placements.push_back({start, count, i});
    }
    shift = ShiftAfter(start, count, g->first, g->count);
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

Failure CheckedSection::Complete() {
  if (!failure_ && !placed_) NoteMoves(tally_);
  if (!failure_) {
    cursor_->CopyRest();
    LineReader& in = rewrite_.reader();
    if (in.error() != 0) Fail(display_, in.error(), in.error_line());
  }
  if (failure_) return failure_;
  // Commit writes out what the writer holds and checks it.
  if (const int error = rewrite_.Commit(); error != 0)
    return {rewrite_.ShownName(display_), error, {}};
  for (const Remark& remark : remarks_) {
    if (remark.fails) {
      reporter_.Fail(vox_name_, remark.text);
    } else {
      reporter_.Note(vox_name_ + ": " + remark.text);
    }
  }
  return {};
}

}  // namespace vox
