// One section of a translation file applied by content: every group goes
// where its lines stand in the source now, which need not be where its header
// says. While every group stands at its stated place the source is rewritten
// as the groups come; at the first that does not, what was written is
// dropped and the whole section is placed at once (Place).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "disk.h"
#include "line_group.h"
#include "reporter.h"
#include "safe_rewrite.h"
#include "source_cursor.h"
#include "stored_section.h"
#include "translation_file.h"

namespace vox {

class CheckedSection {
 public:
  // `display` is the source's name in messages, `vox_name` the translation file's.
  CheckedSection(Disk& disk, Reporter& reporter, std::string display, std::string_view vox_name,
                 std::string_view tag);
  CheckedSection(const CheckedSection&) = delete;
  CheckedSection& operator=(const CheckedSection&) = delete;

  // Opens the resolved `path` for rewriting; 0 or an errno.
  int Begin(const std::string& path);
  const SourceRewrite& rewrite() const { return rewrite_; }
  const std::string& display() const { return display_; }

  // Writes `group` at the place its header states, provided the source holds
  // its group there. False, with nothing of it written, when it does not:
  // the section must then be placed with Place.
  bool ApplyAtStatedPlace(TranslationGroup& group);
  // Finds the place of every group of `groups` (all the section's groups that
  // can be applied), reports those that stand nowhere, and writes the source
  // anew with the others. Replaces whatever ApplyAtStatedPlace wrote.
  void Place(const StoredSection& groups);

  // Copies the rest of the source and puts the new content in place. Returns
  // 0, or an errno or failure with *failed_file naming the file concerned and
  // *reason saying why; the source is then left as it was.
  int Complete(std::string* failed_file, std::string* reason);

 private:
  struct Placement {
    uint64_t start;  // first source line
    uint32_t count;  // source lines
    size_t group;    // in the stored section
  };

  // Places the groups; the placements come out in source order.
  int FindPlaces(const StoredSection& groups, std::vector<Placement>* placements);
  void WritePlaced(const StoredSection& groups, const std::vector<Placement>& placements);
  void ReportNotApplied(const StoredSection::Group& group, std::string_view why);
  int Fail(const std::string& file, int error, uint64_t line = 0);
  // Refuses to write what would lose text or could not be read back.
  bool Refused(const LineGroup& translation, const LineGroup& source, uint64_t start);
  // Writes `translation` in place of a source group that starts at `start`.
  void WriteGroup(LineGroup& translation, uint64_t start);

  // How far the groups found away from their stated places moved.
  struct MoveTally {
    size_t moved = 0;
    int64_t least = 0;
    int64_t most = 0;
    void Add(int64_t by);
  };
  void NoteMoves(const MoveTally& tally);

  Disk& disk_;
  Reporter& reporter_;
  std::string display_;
  std::string vox_name_;
  std::string tag_;
  std::string path_;
  SourceRewrite rewrite_;
  std::optional<SourceCursor> cursor_;
  LineGroup source_group_;
  LineGroup translation_;
  int error_ = 0;
  std::string failed_file_;
  std::string reason_;
  // While groups are applied as they come: how far the lines after the last
  // group stand from where the translation file expects them, and the moves.
  int64_t shift_ = 0;
  MoveTally tally_;
  bool placed_ = false;
};

}  // namespace vox
