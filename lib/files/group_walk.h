// One walk through a source by a group rule: the lines that belong to no
// group one at a time, each line group whole. Every program that turns
// source lines into line groups reads them through this walk.
#pragma once

#include <cstdint>
#include <string_view>

#include "always_inline.h"
#include "line_group.h"
#include "line_reader.h"
#include "string_groups.h"

namespace vox {

enum class GroupRule {
  kAnnotated,  // group_rule.h: the switcher's, the cleaner's, the language scan's
  kStrings,    // string_groups.h: the extractor's, the applier's
};

enum class WalkItem {
  kPlain,    // a line of no group without a language annotation: line()
  kNeutral,  // a language-independent line (annotated rule): line(), entry()
  kStray,    // a commented line in a language that continues no group: line(), entry()
  kGroup,    // a whole group: group()
  // A group that would outgrow its capacity: group() holds the lines that
  // fit, entry() the one that does not. The walk ends after it.
  kOverflow,
  kTooLong,  // a line of 210 characters or more, its first 210 in line(); the walk ends
  kEnd,      // the end of the source, or of its reading (the reader's error() says)
};

class GroupWalk {
 public:
  // Walks `in` from where it stands; `group` is the run's one group, which
  // is emptied here and holds each group handed out until the next call.
  GroupWalk(LineReader& in, LineGroup& group, GroupRule rule);
  GroupWalk(const GroupWalk&) = delete;
  GroupWalk& operator=(const GroupWalk&) = delete;

  // Inline: the usual item, a line of no group read while no group is in
  // hand that the rule tells at once from a group's line.
  VOX_ALWAYS_INLINE WalkItem Next() {
    // A group handed out last is followed by the line that ended it.
    if (resume_) return Resume();
    uint64_t lines = lines_;
    if (!Read(lines)) {
      line_number_ = lines;
      return Ended();
    }
    if (!PlainAtOnce()) {
      lines_ = lines;
      return TakeLineInHand();
    }
    lines_ = lines;
    line_number_ = lines;
    return WalkItem::kPlain;
  }

  // The line handed out (kPlain, kNeutral, kStray, kTooLong), valid until
  // the next call.
  std::string_view line() const { return line_; }
  // Its number, counted from 1; for kGroup group().first_line(), for
  // kOverflow the number of the line that does not fit.
  uint64_t line_number() const { return line_number_; }
  // kNeutral and kStray: the line taken apart; kOverflow: the line that did
  // not fit, taken apart.
  const LineEntry& entry() const { return *entry_; }
  // The group handed out, until the next call.
  LineGroup& group() { return group_; }
  // kGroup: the group was ended by a line too long (kTooLong comes next).
  bool cut_short() const { return cut_short_; }
  // Complete lines read so far; a line too long is not counted.
  uint64_t lines() const { return lines_; }

 private:
  // What a line read is, next to the group in hand.
  enum class Role { kPlain, kNeutral, kStray, kStarts, kJoins };
  // Reads the next line into line_, counting it in `lines`; false at the
  // end or at a line too long (read_ says which).
  VOX_ALWAYS_INLINE bool Read(uint64_t& lines) {
    // The usual line is read without a refill. read_ stays kLine: it is set
    // by the slow way only, and after any other result nothing is read.
    if (!in_.ReadUsualLine(&line_, '&', &last_ampersand_)) [[unlikely]] {
      read_ = in_.ReadLineSlowly(&line_, '&', &last_ampersand_);
      // The group's lines are held in the reader's buffer, which a refill
      // may have moved.
      if (in_.moves() != moves_) MoveViews();
      if (read_ != ReadResult::kLine) return false;
    }
    ++lines;
    return true;
  }
  // Whether line_ is a plain line by the rule's first look: no "&" at all
  // (annotated rule), no quote (strings rule).
  VOX_ALWAYS_INLINE bool PlainAtOnce() const {
    if (rule_ == GroupRule::kAnnotated) return last_ampersand_ == std::string_view::npos;
    return !HasQuote(line_);
  }
  // Next after a group handed out, or at the end.
  WalkItem Resume();
  // Next with line_ read, which PlainAtOnce did not take for a plain line.
  WalkItem TakeLineInHand();
  // Next from `role` of the line in hand (`have_line`), else from a read.
  WalkItem Walk(Role role, bool have_line);
  // The role of line_, taken apart into the group's free entry where the
  // rule needs it; `not_plain_at_once` when PlainAtOnce said no.
  Role Classify(bool not_plain_at_once);
  // Takes line_ apart into entry_.
  void TakeApart(size_t last_pair);
  // Appends the free entry, which holds line_ (line `number`), to the
  // group; a group's first line holds the reader's bytes from there on.
  void StartOrJoin(uint64_t number);
  // The views of the group's lines follow the reader's bytes that moved.
  void MoveViews();
  // Hands out the line in line_ (and entry_) of role `role`, which is no
  // group's.
  WalkItem LineItem(Role role);
  // The group in hand is complete: handed out, the line in hand kept for
  // the next call.
  WalkItem HandGroup(Role held);
  // The walk ends at the end of the source or at a line too long.
  WalkItem Ended();

  LineReader& in_;
  LineGroup& group_;
  GroupRule rule_;
  // Lines are taken apart in the group's free entry, where a line that joins
  // the group stays; entry_ is the one of the line in hand. The line that
  // ends a group waits there while the group is handed out, and starts the
  // next one where it stands. The texts of the entries view the reader's
  // buffer, which holds the group's bytes until it is handed out.
  LineEntry* entry_ = nullptr;
  std::string_view line_;
  size_t last_ampersand_ = 0;  // in line_, or npos
  uint64_t line_number_ = 0;
  uint64_t lines_ = 0;
  ReadResult read_ = ReadResult::kLine;
  bool held_ = false;  // line_ (and entry_) ended the group handed out last
  Role held_role_ = Role::kPlain;
  bool group_out_ = false;  // group_ was handed out: emptied at the next call
  bool resume_ = false;     // group_out_ or ended_: one flag for Next to look at
  bool cut_short_ = false;
  bool ended_ = false;
  uint64_t moves_;  // the reader's moves() that the views follow
};

// What an item of a walk that has met no line of content yet tells of the
// source: blank lines hold no string, and the first other line tells a
// translation file among the sources, which is no source.
enum class SourceStart { kBlank, kSource, kTranslationFile };
SourceStart JudgeSourceStart(GroupWalk& walk, WalkItem item);

}  // namespace vox
