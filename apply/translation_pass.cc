#include <cerrno>
#include <string>

#include "failure.h"
#include "forced_section.h"
#include "reread_section.h"
#include "translation_file_pass.h"

namespace vox {

void TranslationFilePass::CompleteSource() {
  if (!section_.has_value()) return;
  OpenSection& s = *section_;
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

void TranslationFilePass::PlaceSection() {
  OpenSection& s = *section_;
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
      [this, &s](const TranslationGroup& g, bool report) { return Fit(g, s.display, report); },
      [this, &s](const RejectedHeader& header) { ReportRejected(header, s.display); },
      [this](uint64_t line) { NoteMixedFile(line); });
  // The pass goes on after the section.
  reader_.SkipSection();
  if (const int error = s.applier->Place(again); error != 0) {
    reporter_.Fail(vox_name_, error);
    section_.reset();
  }
}

void TranslationFilePass::OnGroupRead(TranslationGroup& group) {
  if (!section_.has_value()) return;
  OpenSection& s = *section_;
  if (s.applier->matches_content()) {
    ++s.groups;
    if (!Fit(group, s.display, true)) return;
    if (s.collecting) {
      s.stored.Add(group);
      return;
    }
  } else if (const GroupFault fault = UnconvertibleLine(group, text_)) {
    // Lines the code page cannot hold are not written, not even by number.
    Refuse(group, fault, s.display);
    return;
  }
  switch (s.applier->Apply(group)) {
    case SectionApplier::Outcome::kGoOn:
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

void TranslationFilePass::Run() {
  for (;;) {
    const TranslationReader::Item item = reader_.Next();
    // Usually none: the call only for a line to note.
    if (const uint64_t mixed = reader_.utf8_line_read_as_bytes(); mixed != 0) NoteMixedFile(mixed);
    switch (item) {
      case TranslationReader::Item::kFileHeader:
        CompleteSource();
        section_language_ =
            SameTag(reader_.section_tag(), kNeutralTag) ? "" : reader_.section_tag();
        OpenSource(reader_.file_name());
        if (!section_.has_value()) reader_.SkipSection();
        break;

      case TranslationReader::Item::kGroup:
        OnGroupRead(reader_.group());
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

void ApplyTranslationFile(ApplyRun& run, Fd fd, std::string_view vox_name) {
  TranslationFilePass pass(run, fd, vox_name);
  pass.Run();
}

}  // namespace vox
