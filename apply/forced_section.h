// The source that a section of the translation file is applied to by the
// line numbers of its group headers alone (/FORCE): its lines are copied into
// the rewrite up to each group, the lines a group replaces are dropped, and
// the group is written in their place.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "disk.h"
#include "folded_names.h"
#include "line_group.h"
#include "safe_rewrite.h"
#include "section_applier.h"
#include "translation_file.h"

namespace vox {

inline constexpr std::string_view kErrorMarker = "<<******* ERROR *******>>";
// A group may start at most this many lines beyond the end of its source;
// each line short of it is written as the error marker.
inline constexpr uint64_t kMaxLinesBeyondEnd = 65535;

class ForcedSection final : public SectionApplier {
 public:
  // `display` is the name that messages show, `vox_name` the translation
  // file's; `tag` the language made active.
  ForcedSection(FoldedNames& names, std::string display, std::string_view vox_name,
                std::string_view tag);

  int Begin(const std::string& path, const LocatedSource& source) override {
    return rewrite_.Begin(path, &source);
  }
  bool matches_content() const override { return false; }
  // ApplyGroup; kSkipSection when the group lies too far beyond the end.
  Outcome Apply(TranslationGroup& group) override {
    return ApplyGroup(group) ? Outcome::kGoOn : Outcome::kSkipSection;
  }
  // Groups are never placed by their content here.
  int Place(SectionGroups&) override { return 0; }

  // Copies the source up to the group's first line - 1 (the error marker for
  // each line beyond its end), drops as many lines as its header states and
  // writes its lines with the tag active. False, with nothing of the group
  // written and the group emptied, when its first line lies more than
  // kMaxLinesBeyondEnd lines beyond the end. A group line that would lose
  // the text after its annotation, or a line written that could not be read
  // back, fails the source: Complete then leaves it as it was.
  bool ApplyGroup(TranslationGroup& group);

  Failure Complete() override;

  const std::string& display() const { return display_; }
  const SourceRewrite& rewrite() const override { return rewrite_; }
  void set_wait_note(std::function<void()> note) override {
    rewrite_.set_wait_note(std::move(note));
  }

 private:
  // Fails the source: it is left as it was.
  void Refuse(const std::string& file, std::string reason);

  SourceRewrite rewrite_;
  std::string display_;
  std::string vox_name_;
  std::string tag_;
  Failure failure_;  // the first refusal
  std::string line_;
  uint64_t lines_read_ = 0;  // lines taken from the source: copied or dropped
  uint64_t lines_done_ = 0;  // source line numbers dealt with, beyond its end included
};

}  // namespace vox
