#include "translation_pass.h"

#include <cerrno>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "checked_section.h"
#include "failure.h"
#include "group_numbers.h"
#include "line_reader.h"
#include "paths.h"
#include "reporter.h"
#include "source_in_hand.h"
#include "stored_section.h"
#include "translation_file.h"
#include "utf8.h"
#include "utf8_probe.h"

namespace vox {
namespace {

// The groups of a section read again from the translation file, from its
// file header to the next one, each time the section is rewound. The first
// reading reports what makes a group unfit (beyond the groups reported
// already), rejected headers and the first line of the section's language
// that holds UTF-8 in a file read as code page bytes; the readings after it
// only pass over them.
class RereadSection final : public SectionGroups {
 public:
  using FitCheck = std::function<bool(const TranslationGroup&)>;
  using RejectedReport = std::function<void(const RejectedHeader&)>;
  using MixedReport = std::function<void(uint64_t line)>;

  RereadSection(Disk& disk, Fd fd, TranslationStart start, const TranslationText* text,
                uint64_t reported, FitCheck fit, RejectedReport rejected, MixedReport mixed)
      : disk_(disk),
        fd_(fd),
        start_(start),
        text_(text),
        reported_(reported),
        fit_(std::move(fit)),
        rejected_(std::move(rejected)),
        mixed_(std::move(mixed)) {}

  int error() const override { return lines_ ? lines_->error() : 0; }

 protected:
  void Restart() override {
    ++readings_;
    reader_.reset();
    lines_.reset();
    lines_.emplace(disk_, fd_, LineCheck::kTranslation, kLongUtf8Line);
    lines_->ReadFromOffset(start_.offset);
    reader_.emplace(*lines_, start_, text_);
    groups_ = 0;
    in_section_ = false;
    done_ = false;
  }

  TranslationGroup* Read() override {
    while (!done_) {
      const TranslationReader::Item item = reader_->Next();
      if (readings_ == 1 && reader_->utf8_line_read_as_bytes() != 0)
        mixed_(reader_->utf8_line_read_as_bytes());
      switch (item) {
        case TranslationReader::Item::kFileHeader:
          done_ = in_section_;
          in_section_ = true;
          break;
        case TranslationReader::Item::kGroup: {
          TranslationGroup& g = reader_->group();
          ++groups_;
          if (g.lines.IsEmpty()) break;
          const bool fit = readings_ == 1 && groups_ > reported_ ? fit_(g) : !g.HasUnfitLine();
          if (fit) return &g;
          break;
        }
        case TranslationReader::Item::kRejectedHeader:
          if (readings_ == 1) rejected_(reader_->rejected());
          break;
        case TranslationReader::Item::kEnd:
          done_ = true;
          break;
      }
    }
    return nullptr;
  }

 private:
  Disk& disk_;
  Fd fd_;
  TranslationStart start_;
  const TranslationText* text_;
  uint64_t reported_;
  FitCheck fit_;
  RejectedReport rejected_;
  MixedReport mixed_;
  std::optional<LineReader> lines_;
  std::optional<TranslationReader> reader_;
  uint64_t readings_ = 0;
  uint64_t groups_ = 0;  // groups of the section met in this reading
  bool in_section_ = false;
  bool done_ = false;
};

// The directory part as the header spells it, the file name as on disk.
std::string DisplayName(std::string_view header_name, std::string_view normalized,
                        std::string_view resolved) {
  std::string name(header_name.substr(0, DirectoryPart(normalized).size()));
  name.append(resolved.substr(DirectoryPart(resolved).size()));
  return name;
}

// The source that the section in hand is applied to.
struct Section {
  std::string display;
  // By line number with /FORCE, else by content. Destroyed without
  // completion (a group overflow), it abandons the rewrite.
  std::unique_ptr<SectionApplier> applier;
  // Groups kept to be placed together at the end of the section, when the
  // translation file cannot be read again (standard input): its memory then
  // grows with the section's texts.
  bool collecting = false;
  StoredSection stored;
  uint64_t groups = 0;  // groups of the section met so far
};

class Pass {
 public:
  Pass(ApplyRun& run, Fd fd, std::string_view vox_name)
      : run_(run),
        reporter_(run.ctx.reporter),
        tag_(run.ctx.command_line.tag_given ? std::string_view(run.ctx.command_line.tag)
                                            : std::string_view()),
        force_(run.options.force),
        fd_(fd),
        vox_name_(vox_name),
        probe_(run.disk, fd, *run.ctx.command_line.code_page, &text_),
        lines_(probe_, fd, LineCheck::kTranslation, kLongUtf8Line),
        reader_(lines_, {}, &text_) {
    FileStatus status;
    rereadable_ = run.disk.FdStat(fd, &status) == 0 && status.is_regular;
  }

  void Run();

 private:
  void OpenSource(const std::string& header_name);
  void CompleteSource();
  void TakeGroup(TranslationGroup& group);
  // Whether the group can be applied by its content; reports when not.
  bool Fit(const TranslationGroup& group, std::string_view display);
  void ReportRejected(const RejectedHeader& header, std::string_view display);
  // Reads the section in hand again from its file header and places it.
  void PlaceSection();
  // One note for a file read as code page bytes that holds UTF-8 in a line
  // of its section's language (`line`; none when 0).
  void NoteMixedFile(uint64_t line);
  // Whether a line of the group could not be converted; reports it.
  bool Unconvertible(const TranslationGroup& group, std::string_view display);

  ApplyRun& run_;
  Reporter& reporter_;
  std::string_view tag_;
  bool force_;
  Fd fd_;
  std::string vox_name_;
  // The language of the section in hand (its file header's tag); empty when
  // the header names none.
  std::string section_language_;
  TranslationText text_;
  Utf8Probe probe_;
  LineReader lines_;
  TranslationReader reader_;
  bool rereadable_ = false;
  bool noted_mixed_ = false;
  // Destroyed without completion (a group overflow), it abandons the rewrite.
  std::optional<Section> section_;
};

void Pass::NoteMixedFile(uint64_t line) {
  if (noted_mixed_ || line == 0) return;
  noted_mixed_ = true;
  reporter_.Note(vox_name_ + ": not valid UTF-8, read as code page " +
                 std::string(text_.page->name) + " (line " + std::to_string(line) +
                 " holds UTF-8)");
}

bool Pass::Unconvertible(const TranslationGroup& group, std::string_view display) {
  if (group.unconvertible_line == 0) return false;
  std::string text = "line " + std::to_string(group.unconvertible_line) + ": ";
  if (group.unconvertible == 0) {
    text += "bytes that are not UTF-8";
  } else {
    text += CharacterName(group.unconvertible) + " cannot be written in code page " +
            std::string(text_.page->name);
  }
  text += ", group " + GroupNumbers(group.first, group.count) + " for " + std::string(display) +
          " not applied";
  reporter_.Fail(vox_name_, text);
  return true;
}

bool Pass::Fit(const TranslationGroup& group, std::string_view display) {
  if (Unconvertible(group, display)) return false;
  const auto refuse = [&](uint64_t line, std::string_view why) {
    std::string text = "line " + std::to_string(line) + ": ";
    text += why;
    text += ", group " + GroupNumbers(group.first, group.count) + " for " + std::string(display) +
            " not applied";
    reporter_.Fail(vox_name_, text);
    return false;
  };
  if (group.untagged_line != 0 &&
      (group.repeated_line == 0 || group.untagged_line < group.repeated_line))
    return refuse(group.untagged_line, "a group line without a language tag");
  if (group.repeated_line != 0) return refuse(group.repeated_line, "a second line of one language");
  // The translated line: the one in the section's language.
  const LineGroup& lines = group.lines;
  const std::string_view language =
      section_language_.empty() ? MainLanguage(lines) : std::string_view(section_language_);
  const uint32_t main = lines.IndexOfTag(language);
  if (main == lines.count()) {
    // A mistyped tag on the translated line: name it.
    uint32_t first = 0;
    while (first < lines.count() && SameTag(lines.entry(first).tag, kNeutralTag)) ++first;
    if (first == lines.count()) return refuse(group.line_numbers[0], "no translated line");
    return refuse(group.line_numbers[first],
                  "no line in " + std::string(language) + ", the section's language (" +
                      std::string(lines.entry(first).tag) + " is not it)");
  }
  const LineEntry& translated = lines.entry(main);
  if (translated.hides_text)
    return refuse(group.line_numbers[main],
                  "text in or after the language annotation would be lost");
  return true;
}

void Pass::ReportRejected(const RejectedHeader& header, std::string_view display) {
  std::string text = "line " + std::to_string(header.line) + ": group header ";
  if (header.reason != RejectedHeader::Reason::kTooLarge)
    text += GroupNumbers(header.first, header.count) + " ";
  text += "rejected, ";
  text += RejectionText(header.reason);
  text += ": the rest of the section for " + std::string(display) + " is not applied";
  reporter_.Fail(vox_name_, text);
}

void Pass::OpenSource(const std::string& header_name) {
  Disk& disk = run_.disk;
  // No file name holds a NUL byte: the system would take the name as ending
  // there and rewrite a file that the header does not name.
  if (header_name.find('\0') != std::string::npos) {
    reporter_.Fail(header_name, EINVAL);
    return;
  }
  const std::string normalized = NormalizeSeparators(header_name);
  std::string path;
  const int resolve_error = ResolvePathChecked(run_.names, normalized, &path);
  const std::string display = DisplayName(header_name, normalized, path);

  // The backup of a backup is the file itself.
  if (IsBackupName(path)) {
    reporter_.Fail(display, "is a backup file, section skipped");
    return;
  }
  // Its links followed once, here: the rewrite begins from what is found.
  // A name that its resolution has just looked at is no link when that look
  // says so.
  LocatedSource source;
  if (run_.names.LastLooked(path, &source.status) && !source.status.is_symlink) {
    source.target = path;
  } else if (const int error = LocateSource(disk, path, &source); error != 0) {
    reporter_.Fail(display, ReasonForResolved(error, resolve_error));
    return;
  }
  const FileStatus& status = source.status;
  if (status.is_directory) {
    reporter_.Fail(display, EISDIR);
    return;
  }
  if (!status.is_regular) {
    reporter_.Fail(display, "not a regular file, section skipped");
    return;
  }
  // A second section for one source would apply line numbers of its old
  // content to the new one.
  if (run_.rewritten.Contains(status)) {
    reporter_.Fail(display, "already rewritten in this run, section skipped");
    return;
  }

  section_.emplace();
  Section& s = *section_;
  s.display = display;
  if (force_) {
    s.applier =
        std::make_unique<SourceInHand>(run_.names, display, vox_name_, run_.ctx.command_line.tag);
  } else {
    s.applier = std::make_unique<CheckedSection>(run_.names, reporter_, display, vox_name_, tag_,
                                                 section_language_);
    s.collecting = !rereadable_;
  }
  s.applier->set_wait_note(
      [this, display] { reporter_.Note(display + ": " + std::string(kWaitingNote)); });
  const int error = s.applier->Begin(path, source);
  const SourceRewrite* rewrite = &s.applier->rewrite();
  // A link to a backup would make the backup and the source one file.
  if (IsBackupName(rewrite->target_path())) {
    reporter_.Fail(display, "is a link to a backup file, section skipped");
    section_.reset();
  } else if (error != 0) {
    reporter_.Fail(rewrite->ShownName(display), error);
    section_.reset();
  }
}

void Pass::CompleteSource() {
  if (!section_.has_value()) return;
  Section& s = *section_;
  // Kept in memory, the groups cannot meet a read error.
  if (s.collecting) s.applier->Place(s.stored);
  if (const Failure failure = s.applier->Complete(); failure) {
    if (failure.reason.empty()) {
      reporter_.Fail(failure.file, failure.error);
    } else {
      reporter_.Fail(failure.file, failure.reason);
    }
  } else {
    run_.rewritten.Add(s.applier->rewrite().original(), s.applier->rewrite().rewritten());
  }
  section_.reset();
}

void Pass::PlaceSection() {
  Section& s = *section_;
  // The section may reach beyond what the pass has read: its reading again
  // must know how the file is read there.
  if (const int error = probe_.DecideAhead(); error != 0) {
    reporter_.Fail(vox_name_, error);
    section_.reset();
    return;
  }
  // Groups whose faults were reported already are not reported again.
  RereadSection again(
      run_.disk, fd_, reader_.section_start(), &text_, s.groups,
      [this, &s](const TranslationGroup& g) { return Fit(g, s.display); },
      [this, &s](const RejectedHeader& header) { ReportRejected(header, s.display); },
      [this](uint64_t line) { NoteMixedFile(line); });
  // The pass goes on after the section.
  reader_.SkipSection();
  if (const int error = s.applier->Place(again); error != 0) {
    reporter_.Fail(vox_name_, error);
    section_.reset();
  }
}

void Pass::TakeGroup(TranslationGroup& group) {
  if (!section_.has_value()) return;
  Section& s = *section_;
  if (s.applier->matches_content()) {
    ++s.groups;
    // A group without lines stands for nothing: its source lines stay.
    if (group.lines.IsEmpty() || !Fit(group, s.display)) return;
    if (s.collecting) {
      s.stored.Add(group);
      return;
    }
  } else if (Unconvertible(group, s.display)) {
    // Lines the code page cannot hold are not written, not even by number.
    return;
  }
  switch (s.applier->Apply(group)) {
    case SectionApplier::Outcome::kTaken:
      break;
    case SectionApplier::Outcome::kPlaceWhole:
      PlaceSection();
      break;
    case SectionApplier::Outcome::kSkipSection:
      reporter_.Fail(s.display, "group for line " + std::to_string(group.first) +
                                    " lies more than " + std::to_string(kMaxLinesBeyondEnd) +
                                    " lines beyond the end of the file, rest of section skipped");
      reader_.SkipSection();
      break;
  }
}

void Pass::Run() {
  for (;;) {
    const TranslationReader::Item item = reader_.Next();
    NoteMixedFile(reader_.utf8_line_read_as_bytes());
    switch (item) {
      case TranslationReader::Item::kFileHeader:
        CompleteSource();
        section_language_ =
            SameTag(reader_.section_tag(), kNeutralTag) ? "" : reader_.section_tag();
        OpenSource(reader_.file_name());
        if (!section_.has_value()) reader_.SkipSection();
        break;

      case TranslationReader::Item::kGroup:
        TakeGroup(reader_.group());
        break;

      case TranslationReader::Item::kRejectedHeader:
        // With /FORCE rejected headers are passed over in silence.
        if (!force_ && section_.has_value()) ReportRejected(reader_.rejected(), section_->display);
        break;

      case TranslationReader::Item::kEnd:
        if (const int error = lines_.error(); error != 0) {
          // The section in hand may be cut short: its source stays as it was.
          if (error == kNulByte) {
            reporter_.Fail(vox_name_, "line " + std::to_string(lines_.error_line()) +
                                          ": NUL byte, not a translation file");
          } else {
            reporter_.Fail(vox_name_, error);
          }
          section_.reset();
          return;
        }
        if (reader_.too_long_line() != 0) {
          reporter_.Fail(vox_name_, "line " + std::to_string(reader_.too_long_line()) +
                                        " is too long, reading stopped");
        }
        CompleteSource();
        if (reader_.saw_content() && !reader_.saw_file_header())
          reporter_.Fail(vox_name_, "no file header found: not a translation file");
        return;
    }
  }
}

}  // namespace

void ApplyTranslationFile(ApplyRun& run, Fd fd, std::string_view vox_name) {
  Pass pass(run, fd, vox_name);
  pass.Run();
}

}  // namespace vox
