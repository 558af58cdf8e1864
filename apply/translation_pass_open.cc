// The translation file's pass: opening a section's source, and what is
// said of groups and headers that cannot be applied.
#include <memory>
#include <string>

#include "failure.h"
#include "forced_section.h"
#include "group_numbers.h"
#include "matched_section.h"
#include "named_source.h"
#include "paths.h"
#include "translation_file_pass.h"
#include "utf8.h"

namespace vox {

void TranslationFilePass::NoteMixedFile(uint64_t line) {
  if (noted_mixed_ || line == 0) return;
  noted_mixed_ = true;
  reporter_.Note(vox_name_ + ": not valid UTF-8, read as code page " +
                 std::string(text_.page->name) + " (line " + std::to_string(line) +
                 " holds UTF-8)");
}

void TranslationFilePass::Refuse(const TranslationGroup& group, const GroupFault& fault,
                                 std::string_view display) {
  reporter_.Fail(vox_name_, "line " + std::to_string(fault.line) + ": " + fault.why + ", group " +
                                GroupNumbers(group.first, group.count) + " for " +
                                std::string(display) + " not applied");
}

bool TranslationFilePass::Fit(const TranslationGroup& group, std::string_view display,
                              bool report) {
  // A group without lines stands for nothing: its source lines stay.
  if (group.lines.IsEmpty()) return false;
  if (SurelyFitToMatch(group, section_language_)) return true;
  const GroupFault fault = UnfitToMatch(group, section_language_, text_);
  if (fault && report) Refuse(group, fault, display);
  return !fault;
}

void TranslationFilePass::ReportRejected(const RejectedHeader& header, std::string_view display) {
  std::string text = "line " + std::to_string(header.line) + ": group header ";
  if (header.reason != RejectedHeader::Reason::kTooLarge)
    text += GroupNumbers(header.first, header.count) + " ";
  text += "rejected, ";
  text += RejectionText(header.reason);
  text += ": the rest of the section for " + std::string(display) + " is not applied";
  reporter_.Fail(vox_name_, text);
}

void TranslationFilePass::OpenSource(const std::string& header_name) {
  NamedSource source;
  if (!FindNamedSource(run_, header_name, &source)) return;
  const std::string& display = source.display;
  const FileStatus& status = source.located.status;
  // A second section for one source would apply line numbers of its old
  // content to the new one.
  if (run_.rewritten.Contains(status)) {
    reporter_.Fail(display, "already rewritten in this run, section skipped");
    return;
  }

  section_.emplace();
  OpenSection& s = *section_;
  s.display = display;
  if (force_) {
    s.applier =
        std::make_unique<ForcedSection>(run_.names, display, vox_name_, run_.ctx.command_line.tag);
  } else {
    s.applier = std::make_unique<MatchedSection>(run_.names, reporter_, display, vox_name_, tag_,
                                                 section_language_);
    s.collecting = !rereadable_;
  }
  s.applier->set_wait_note(
      [this, display] { reporter_.Note(display + ": " + std::string(kWaitingNote)); });
  const int error = s.applier->Begin(source.path, source.located);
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

}  // namespace vox
