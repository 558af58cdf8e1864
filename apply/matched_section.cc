#include "matched_section.h"

#include <algorithm>
#include <utility>

#include "applied_group.h"
#include "failure.h"
#include "group_match.h"
#include "group_numbers.h"
#include "output_file.h"
#include "place_rule.h"
#include "translated_line_checks.h"
#include "write_active.h"

namespace vox {
namespace {

// Built by appending, as GroupNumbers is (a false -Wrestrict of g++ 12 at -O3).
std::string Signed(int64_t n) {
  std::string text = n > 0 ? "+" : "";
  text += std::to_string(n);
  return text;
}

}  // namespace

MatchedSection::MatchedSection(FoldedNames& names, Reporter& reporter, std::string display,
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

int MatchedSection::Begin(const std::string& path, const LocatedSource& source) {
  path_ = path;
  return Open(&source);
}

SectionApplier::Outcome MatchedSection::Apply(TranslationGroup& group) {
  return ApplyAtStatedPlace(group) ? Outcome::kGoOn : Outcome::kPlaceWhole;
}

int MatchedSection::Open(const LocatedSource* source) {
  cursor_.reset();
  const int error = rewrite_.Begin(path_, source);
  if (error == 0) cursor_.emplace(rewrite_.reader(), &rewrite_.writer());
  return error;
}

int MatchedSection::Fail(const std::string& file, int error, uint64_t line) {
  cursor_.reset();
  rewrite_.Abandon();
  if (!failure_) {
    failure_.error = error;
    failure_.file = file;
    failure_.reason = line != 0 ? AtLine(line, error) : std::string(FailureText(error));
  }
  return error;
}

std::string_view MatchedSection::LanguageOf(const TranslationGroup& group) const {
  return section_language_.empty() ? MainLanguage(group.lines) : section_language_;
}

bool MatchedSection::Refused(const LineGroup& source, uint64_t start) {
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

bool MatchedSection::WriteGroup(const TranslationGroup& group, uint64_t start, uint32_t main) {
  const std::string_view language = LanguageOf(group);
  if (main == kUnknownLine) main = group.lines.IndexOfTag(language);
  const LineEntry& translated = group.lines.entry(main);
  // A plain string line stays, as the line of the language a source names none
  // in; `annotated` when it is kept beside the translated line.
  // (Most first lines have a tag: only one without is looked at further.)
  const bool annotated = !source_group_.IsEmpty() && source_group_.entry(0).tag.empty() &&
                         TagPlainFirstLine(source_group_, kDefaultTag) &&
                         !SameTag(language, kDefaultTag);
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
                                  GroupNumbers(group.first, group.count) + " for " + display_ +
                                  " not applied"});
    return false;
  }
  // A translator may move a SAY to fit a longer text; anything else that
  // differs outside the strings is worth a look.
  if (check.code_differs) {
    remarks_.push_back({false, "line " + std::to_string(group.line_numbers[main]) +
                                   ": its code outside the strings differs from " + display_ +
                                   " line " + std::to_string(start + from) + ", applied"});
  }
  // Most groups of a source have one language active: assigned only when it changes.
  const std::string_view active = tag_.empty() ? ActiveLanguage(source_group_, kDefaultTag) : tag_;
  if (active_ != active) active_.assign(active);
  // Only a long translated line, or a long plain line given its annotation,
  // can come out too long to be read back; for one the source group's lines
  // are kept, to stay as they are if it does.
  const bool long_translation = 1 + source_group_.entry(from).code.size() + translated.code.size() +
                                    kSeparator.size() + translated.tag.size() >=
                                kLongLine;
  const bool long_plain =
      annotated &&
      1 + source_group_.entry(0).code.size() + kSeparator.size() + kDefaultTag.size() >= kLongLine;
  const bool may_be_long = long_translation || long_plain;
  if (may_be_long) {
    kept_.clear();
    for (const LineEntry& e : EntriesOf(source_group_)) kept_.emplace_back(e.text);
  }
  PutTranslatedLine(source_group_, in_source, translated, &code_);
  if (may_be_long && WrittenLength(source_group_.entry(source_group_.IndexOfTag(language)),
                                   WriteActiveShifts(source_group_, active_)) >= kLongLine) {
    // The translation's slip: the source group stays.
    for (const std::string& text : kept_) rewrite_.writer().WriteLine(text);
    source_group_.Clear();
    remarks_.push_back({true, "line " + std::to_string(group.line_numbers[main]) +
                                  ": the translated line would be written with 210 characters "
                                  "or more, group " +
                                  GroupNumbers(group.first, group.count) + " for " + display_ +
                                  " not applied"});
    return false;
  }
  if (long_plain && WrittenLength(source_group_.entry(source_group_.IndexOfTag(kDefaultTag)),
                                  WriteActiveShifts(source_group_, active_)) >= kLongLine) {
    // The source's own line: the source group stays.
    for (const std::string& text : kept_) rewrite_.writer().WriteLine(text);
    source_group_.Clear();
    remarks_.push_back({true, AtLine(start, kLongOutput) + ", group not applied", true});
    return false;
  }
  // A line of kLongLine characters or more could not be read back.
  if (WriteActive(source_group_, rewrite_.writer(), active_) >= kLongLine) {
    Fail(display_, kLongOutput, start);
    return false;
  }
  return true;
}

void MatchedSection::NoteMoves(const MoveTally& tally) {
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

bool MatchedSection::ApplyAtStatedPlace(TranslationGroup& group) {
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
  // The main line itself: the source's line in that language, unless translated.
  const uint32_t main_line = group.lines.count() - static_cast<uint32_t>(like.size());
  const LineEntry* spare = nullptr;
  if (!like.empty()) {
    spare = &like.front();
    like = like.subspan(1);
  }
  if (predicted < 1 || !cursor.CopyUpTo(static_cast<uint64_t>(predicted)) ||
      !cursor.ReadGroup(&source_group_, like, spare) || cursor.lost_line())
    return false;
  // Translation lines that source lines were taken apart as stand in the
  // source group by their making (the translation holds one line per
  // language); when some were not met, the groups are compared.
  if ((!as_extracted || cursor.lines_as_offered() < like.size()) &&
      MatchGroup(group.lines, main, EntriesOf(source_group_)).kind == GroupMatch::Kind::kNone)
    return false;
  // The source lines the group stands for (writing it may add one).
  const uint32_t count = source_group_.count();
  // The cursor saw whether a line hides text as it took the lines apart.
  const bool applied =
      !(cursor.hides_text() && Refused(source_group_, static_cast<uint64_t>(predicted))) &&
      WriteGroup(group, static_cast<uint64_t>(predicted), main_line);
  CountMove(applied, static_cast<uint64_t>(predicted), count, group);
  shift_ = ShiftAfter(static_cast<uint64_t>(predicted), count, group.first, group.count);
  return true;
}

void MatchedSection::GroupFacts::From(const TranslationGroup& group) {
  first = group.first;
  count = group.count;
  header_line = group.header_line;
  lines.assign(group.line_numbers.begin(), group.line_numbers.begin() + group.lines.count());
}

std::string MatchedSection::NotAppliedText(const GroupFacts& group, std::string_view why) const {
  std::string text = "group " + GroupNumbers(group.first, group.count) + " (" + vox_name_ +
                     " line " + std::to_string(group.header_line) + ") not applied: ";
  text += why;
  return text;
}

std::string MatchedSection::WhyNotFound(const GroupFacts& group, const NotFoundReason& why,
                                        std::string_view tag) const {
  const GroupMatch& there = why.there;
  if (why.differs) {
    const std::string own = std::string(tag) + " line (" + vox_name_ + " line " +
                            std::to_string(group.lines[there.line]) + ")";
    if (there.missing) {
      return "the source group at line " + std::to_string(why.there_start) + " holds no " +
             std::string(tag) + " line for its " + own +
             ": deleted since, or a tag that is neither the section's nor the source's";
    }
    return "its " + own + " differs from source line " +
           std::to_string(why.there_start + there.source_line) + ": changed since";
  }
  if (why.only_used) return "its lines stand only at places that other groups of the section took";
  return "its lines stand nowhere in the source";
}

Failure MatchedSection::Complete() {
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
      reporter_.Fail(remark.of_source ? display_ : vox_name_, remark.text);
    } else {
      reporter_.Note(vox_name_ + ": " + remark.text);
    }
  }
  return {};
}

}  // namespace vox
