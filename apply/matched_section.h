// One section of a translation file applied by content: every group goes
// where its lines stand in the source now, which need not be where its header
// says. While every group stands at its stated place the source is rewritten
// as the groups come; at the first that does not, what was written is
// dropped and the whole section is placed at once (Place), reading the
// section's groups twice: once to find their places, once to write them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "disk.h"
#include "folded_names.h"
#include "group_match.h"
#include "line_group.h"
#include "reporter.h"
#include "safe_rewrite.h"
#include "section_applier.h"
#include "section_groups.h"
#include "section_places.h"
#include "source_cursor.h"
#include "source_group_window.h"
#include "translation_file.h"

namespace vox {

class MatchedSection final : public SectionApplier {
 public:
  // `display` is the source's name in messages, `vox_name` the translation
  // file's. `tag` is the language made active, empty to keep each group's
  // active language. `section_language` is the language the section was
  // extracted for (its file header's tag); when empty, each group's main
  // line tells. `window_reach` is how far around the place it expects a
  // group the source is kept at hand (SourceGroupWindow). Only tests change it.
  MatchedSection(FoldedNames& names, Reporter& reporter, std::string display,
                 std::string_view vox_name, std::string_view tag, std::string_view section_language,
                 int64_t window_reach = SourceGroupWindow::kReach);
  MatchedSection(const MatchedSection&) = delete;
  MatchedSection& operator=(const MatchedSection&) = delete;

  int Begin(const std::string& path, const LocatedSource& source) override;
  const SourceRewrite& rewrite() const override { return rewrite_; }
  void set_wait_note(std::function<void()> note) override {
    rewrite_.set_wait_note(std::move(note));
  }
  bool matches_content() const override { return true; }
  // ApplyAtStatedPlace; kPlaceWhole when the group is not there.
  Outcome Apply(TranslationGroup& group) override;
  const std::string& display() const { return display_; }

  // Writes `group` at the place its header states, provided the source holds
  // its group there. False, with nothing of it written, when it does not:
  // the section must then be placed with Place.
  bool ApplyAtStatedPlace(TranslationGroup& group);
  // Finds the place of every group of `groups` (all the section's groups that
  // can be applied), reports those that stand nowhere, and writes the source
  // anew with the others. Replaces whatever ApplyAtStatedPlace wrote.
  // Returns 0, or the error that reading `groups` met: the section is then
  // not applied and nothing is reported of its places.
  int Place(SectionGroups& groups) override;

  Failure Complete() override;

  // What the messages about a group show of it, kept while the groups after
  // it are read.
  struct GroupFacts {
    uint64_t first = 0;
    uint64_t count = 0;
    uint64_t header_line = 0;
    std::vector<uint64_t> lines;  // its lines' lines in the translation file
    void From(const TranslationGroup& group);
  };

 private:
  // Begins the rewrite of path_: from `source`, or with its links followed
  // anew when that is null (the source is written anew after its groups
  // were placed).
  int Open(const LocatedSource* source);

  // Places the groups (the first reading of the section). Returns the error
  // met reading them, or 0; *in_order tells whether the places follow each
  // other in the section's order.
  int FindPlaces(SectionGroups& groups, SectionPlaces* places, bool* in_order);
  // Writes the placed groups into the source (the second reading).
  void WritePlaced(SectionGroups& groups, const SectionPlaces& places, bool in_order);
  // Writes the placements, in source order, out of the section's order.
  void WriteOutOfOrder(SectionGroups& groups, std::vector<Placement>& placements);
  // Replaces the source group at `start` of `count` lines with `group`.
  void WritePlacedGroup(TranslationGroup& group, uint64_t start, uint32_t count);
  std::string NotAppliedText(const GroupFacts& group, std::string_view why) const;
  // Why a group was not placed: the source group it is explained by differs
  // (`why.there`; `tag` is the language of the group line concerned), or its
  // lines stand only at places other groups use, or nowhere.
  std::string WhyNotFound(const GroupFacts& group, const NotFoundReason& why,
                          std::string_view tag) const;
  int Fail(const std::string& file, int error, uint64_t line = 0);
  // The language whose line a group brings.
  std::string_view LanguageOf(const TranslationGroup& group) const;
  // Refuses to write a source group that would lose text.
  bool Refused(const LineGroup& source, uint64_t start);
  // Writes the source group in hand, which starts at `start`, with the
  // translated line of `group` put into it; false when it is written as it
  // was (the group refused) or the source failed. `main` is the index of
  // that line in the group, when known.
  bool WriteGroup(const TranslationGroup& group, uint64_t start, uint32_t main = kUnknownLine);
  static constexpr uint32_t kUnknownLine = UINT32_MAX;
  // Counts the move of a group placed at `start` over `count` source lines,
  // when it was `applied`. Inline: it is asked once a group.
  void CountMove(bool applied, uint64_t start, uint64_t count, const TranslationGroup& group) {
    // Lines that the groups before it gained (another translator's) move it
    // no further than its header expects.
    if (applied)
      tally_.Add(static_cast<int64_t>(start) - static_cast<int64_t>(group.first) - grown_);
    grown_ += static_cast<int64_t>(count) - static_cast<int64_t>(group.count);
  }

  // How far the groups found away from their stated places moved.
  struct MoveTally {
    size_t moved = 0;
    int64_t least = 0;
    int64_t most = 0;
    void Add(int64_t by) {
      if (by == 0) return;
      least = moved == 0 ? by : std::min(least, by);
      most = moved == 0 ? by : std::max(most, by);
      ++moved;
    }
  };
  void NoteMoves(const MoveTally& tally);

  Disk& disk_;
  Reporter& reporter_;
  std::string display_;
  std::string vox_name_;
  std::string tag_;
  std::string section_language_;
  std::string active_;             // the language made active in the group in hand
  std::string code_;               // the translated line's code as written
  std::vector<std::string> kept_;  // a source group's lines, while a long line is judged
  // What was found while the groups were written, shown once the section is
  // applied: notes, and groups refused (`fails`) with the translation file's
  // name, or the source's when `of_source`.
  struct Remark {
    bool fails;
    std::string text;
    bool of_source = false;
  };
  std::vector<Remark> remarks_;
  std::string path_;
  int64_t window_reach_;
  SourceRewrite rewrite_;
  std::optional<SourceCursor> cursor_;
  LineGroup source_group_;
  Failure failure_;  // the first
  // While groups are applied as they come: how far the lines after the last
  // group stand from where the translation file expects them; the moves,
  // also of a section placed as a whole.
  int64_t shift_ = 0;
  MoveTally tally_;
  int64_t grown_ = 0;  // lines the source groups written hold beyond their headers' counts
  bool placed_ = false;
};

}  // namespace vox
