// The pass over one translation file (see translation_pass.h): its state
// and the steps of reading it, for the two files that implement them.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "group_fitness.h"
#include "line_reader.h"
#include "reporter.h"
#include "section_applier.h"
#include "stored_section.h"
#include "translation_file.h"
#include "translation_pass.h"
#include "utf8_probe.h"

namespace vox {

// The source that the section in hand is applied to.
struct OpenSection {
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

class TranslationFilePass {
 public:
  TranslationFilePass(ApplyRun& run, Fd fd, std::string_view vox_name)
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
  void OnGroupRead(TranslationGroup& group);
  // Whether the group can be applied by its content; with `report`, says
  // why when not.
  bool Fit(const TranslationGroup& group, std::string_view display, bool report);
  // Reports why `group` is not applied.
  void Refuse(const TranslationGroup& group, const GroupFault& fault, std::string_view display);
  void ReportRejected(const RejectedHeader& header, std::string_view display);
  // Reads the section in hand again from its file header and places it.
  void PlaceSection();
  // One note for a file read as code page bytes that holds UTF-8 in a line
  // of its section's language (`line`; none when 0).
  void NoteMixedFile(uint64_t line);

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
  std::optional<OpenSection> section_;
};

}  // namespace vox
