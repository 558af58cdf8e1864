// The translation file's pass: opening a section's source, and what is
// said of groups and headers that cannot be applied.
#include <cerrno>
#include <memory>
#include <string>

#include "failure.h"
#include "forced_section.h"
#include "group_numbers.h"
#include "matched_section.h"
#include "paths.h"
#include "translation_file_pass.h"
#include "utf8.h"

namespace vox {
namespace {

// The directory part as the header spells it, the file name as on disk.
std::string DisplayName(std::string_view header_name, std::string_view normalized,
                        std::string_view resolved) {
  std::string name(header_name.substr(0, DirectoryPart(normalized).size()));
  name.append(resolved.substr(DirectoryPart(resolved).size()));
  return name;
}

}  // namespace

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

}  // namespace vox
