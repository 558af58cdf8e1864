#include "checked_section.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>
#include <vector>

#include "failure_text.h"
#include "group_match.h"
#include "line_reader.h"
#include "output_file.h"
#include "scoped_fd.h"
#include "source_group_index.h"
#include "source_line.h"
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

// Whether a taken-apart line holds text in or after its annotation, which a
// rewrite would lose. Most lines end in the separator and their tag as
// written: that is told without looking for the annotation again.
bool HidesText(const LineEntry& e) {
  if (e.tag.empty()) return false;
  const std::string_view text = TrimRight(e.text);
  if (text.size() > e.code.size() + e.tag.size() && text.ends_with(e.tag)) {
    std::string_view between =
        text.substr(e.code.size(), text.size() - e.code.size() - e.tag.size());
    while (!between.empty() && between.front() == ' ') between.remove_prefix(1);
    while (!between.empty() && between.back() == ' ') between.remove_suffix(1);
    if (between == "&&") return false;
  }
  return AnnotationHidesText(e.text);
}

}  // namespace

CheckedSection::CheckedSection(Disk& disk, Reporter& reporter, std::string display,
                               std::string_view vox_name, std::string_view tag)
    : disk_(disk),
      reporter_(reporter),
      display_(std::move(display)),
      vox_name_(vox_name),
      tag_(tag),
      rewrite_(disk) {}

int CheckedSection::Begin(const std::string& path) {
  path_ = path;
  cursor_.reset();
  const int error = rewrite_.Begin(path);
  if (error == 0) cursor_.emplace(rewrite_.reader(), &rewrite_.writer());
  return error;
}

int CheckedSection::Fail(const std::string& file, int error, uint64_t line) {
  cursor_.reset();
  rewrite_.Abandon();
  if (error_ == 0) {
    error_ = error;
    failed_file_ = file;
    reason_ = line != 0 ? AtLine(line, error) : std::string(FailureText(error));
  }
  return error;
}

bool CheckedSection::Refused(const LineGroup& translation, const LineGroup& source,
                             uint64_t start) {
  // The text after an annotation is lost when its line is replaced or written.
  for (uint32_t i = 0; i < source.count(); ++i) {
    if (HidesText(source.entry(i))) {
      Fail(display_, kHiddenText, start + i);
      return true;
    }
  }
  for (const LineEntry& e : EntriesOf(translation)) {
    if (HidesText(e)) {
      Fail(display_, kHiddenText, start);
      return true;
    }
  }
  return false;
}

void CheckedSection::WriteGroup(LineGroup& translation, uint64_t start) {
  // A line of kLongLine characters or more could not be read back.
  if (WriteActive(translation, rewrite_.writer(), tag_) >= kLongLine)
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
  if (error_ != 0 || !cursor_) return true;
  SourceCursor& cursor = *cursor_;
  const int64_t predicted = static_cast<int64_t>(group.first) + shift_;
  if (predicted < 1 || !cursor.CopyUpTo(static_cast<uint64_t>(predicted)) ||
      !cursor.TakeGroup(&source_group_) || cursor.lost_line())
    return false;
  const std::string_view main = MainLanguage(group.lines);
  if (MatchGroup(group.lines, main, EntriesOf(source_group_)).kind == GroupMatch::Kind::kNone)
    return false;
  if (!Refused(group.lines, source_group_, static_cast<uint64_t>(predicted)))
    WriteGroup(group.lines, static_cast<uint64_t>(predicted));
  tally_.Add(shift_);
  shift_ =
      ShiftAfter(static_cast<uint64_t>(predicted), source_group_.count(), group.first, group.count);
  return true;
}

void CheckedSection::ReportNotApplied(const StoredSection::Group& group, std::string_view why) {
  std::string text = "group " + Numbers(group.first, group.count) + " (" + vox_name_ + " line " +
                     std::to_string(group.header_line) + ") not applied: ";
  text += why;
  reporter_.Fail(display_, text);
}

int CheckedSection::FindPlaces(const StoredSection& groups, std::vector<Placement>* placements) {
  // The whole source is read once to index its groups; it must still be
  // the file that the rewrite read.
  const FileStatus original = rewrite_.original();
  const std::string& target = rewrite_.target_path();
  Fd fd = -1;
  if (const int error = disk_.OpenRead(target, &fd); error != 0) return Fail(display_, error);
  ScopedFd closing(disk_, fd);
  FileStatus now;
  if (const int error = disk_.FdStat(fd, &now); error != 0) return Fail(display_, error);
  if (!SameFileState(now, original)) return Fail(display_, kChangedMeanwhile);
  LineReader in(disk_, fd, LineCheck::kSource);
  SourceGroupIndex index;
  index.Scan(in);
  if (const int error = in.error(); error != 0) return Fail(display_, error, in.error_line());

  std::vector<bool> taken(index.size(), false);
  int64_t shift = 0;  // of the lines after the last group found
  MoveTally tally;
  for (size_t i = 0; i < groups.size(); ++i) {
    const StoredSection::Group& g = groups.group(i);
    groups.Load(i, &translation_);
    const SourceGroupIndex::Keys keys = index.KeysOf(translation_);
    const int64_t predicted = static_cast<int64_t>(g.first) + shift;
    const size_t at =
        predicted >= 1 ? index.GroupAt(static_cast<uint64_t>(predicted)) : SourceGroupIndex::kNone;
    size_t chosen = SourceGroupIndex::kNone;
    GroupMatch there;
    if (at != SourceGroupIndex::kNone && !taken[at]) {
      there = index.Judge(at, keys);
      if (there.kind != GroupMatch::Kind::kNone) chosen = at;
    }
    if (chosen == SourceGroupIndex::kNone) {
      // The nearest place where its lines stand, before or after; of two
      // as near, the earlier. A group with nothing to compare is never
      // looked for away from its place.
      uint64_t best = UINT64_MAX;
      for (const size_t c : index.Candidates(keys)) {
        if (taken[c] || index.Judge(c, keys).kind != GroupMatch::Kind::kByContent) continue;
        const int64_t d = static_cast<int64_t>(index.start(c)) - predicted;
        const uint64_t distance = static_cast<uint64_t>(d < 0 ? -d : d);
        if (distance < best) {
          best = distance;
          chosen = c;
        }
      }
    }
    if (chosen == SourceGroupIndex::kNone) {
      if (at != SourceGroupIndex::kNone && !taken[at] && there.kind == GroupMatch::Kind::kNone) {
        const uint64_t line = index.start(at) + there.line;
        const std::string& tag = index.TagOf(at, there.line);
        ReportNotApplied(g, there.missing ? "source line " + std::to_string(line) + " (" + tag +
                                                ") has no line in the group"
                                          : "its " + tag + " line differs from source line " +
                                                std::to_string(line));
      } else {
        ReportNotApplied(g, "its lines stand nowhere in the source");
      }
      continue;
    }
    taken[chosen] = true;
    placements->push_back({index.start(chosen), index.count(chosen), i});
    tally.Add(static_cast<int64_t>(index.start(chosen)) - static_cast<int64_t>(g.first));
    shift = ShiftAfter(index.start(chosen), index.count(chosen), g.first, g.count);
  }
  std::sort(placements->begin(), placements->end(),
            [](const Placement& a, const Placement& b) { return a.start < b.start; });
  NoteMoves(tally);
  return 0;
}

void CheckedSection::WritePlaced(const StoredSection& groups,
                                 const std::vector<Placement>& placements) {
  SourceCursor& cursor = *cursor_;
  OutputFile& out = rewrite_.writer();
  for (const Placement& p : placements) {
    cursor.CopyUpTo(p.start);
    cursor.DropLines(p.count, &source_group_);
    groups.Load(p.group, &translation_);
    // The index compared hashes; the lines themselves decide.
    if (MatchGroup(translation_, MainLanguage(translation_), EntriesOf(source_group_)).kind ==
        GroupMatch::Kind::kNone) {
      for (const LineEntry& e : EntriesOf(source_group_)) out.WriteLine(e.text);
      ReportNotApplied(groups.group(p.group), "its lines stand nowhere in the source");
      continue;
    }
    if (Refused(translation_, source_group_, p.start)) return;
    WriteGroup(translation_, p.start);
    if (error_ != 0) return;
  }
  cursor.CopyRest();
}

void CheckedSection::Place(const StoredSection& groups) {
  if (error_ != 0) return;
  placed_ = true;
  std::vector<Placement> placements;
  if (FindPlaces(groups, &placements) != 0) return;
  // Written anew from the first line: the source must still be the file
  // that was indexed.
  const FileStatus indexed = rewrite_.original();
  if (const int error = Begin(path_); error != 0) {
    Fail(rewrite_.ShownName(display_), error);
    return;
  }
  if (!SameFileState(rewrite_.original(), indexed)) {
    Fail(display_, kChangedMeanwhile);
    return;
  }
  WritePlaced(groups, placements);
}

int CheckedSection::Complete(std::string* failed_file, std::string* reason) {
  if (error_ == 0 && !placed_) NoteMoves(tally_);
  if (error_ == 0) {
    cursor_->CopyRest();
    LineReader& in = rewrite_.reader();
    if (in.error() != 0) Fail(display_, in.error(), in.error_line());
  }
  if (error_ != 0) {
    *failed_file = failed_file_;
    *reason = reason_;
    return error_;
  }
  // Commit writes out what the writer holds and checks it.
  if (const int error = rewrite_.Commit(); error != 0) {
    *failed_file = rewrite_.ShownName(display_);
    return error;
  }
  return 0;
}

}  // namespace vox
