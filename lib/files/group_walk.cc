#include "group_walk.h"

#include "group_rule.h"
#include "source_line.h"
#include "string_groups.h"
#include "translation_file.h"

namespace vox {

GroupWalk::GroupWalk(LineReader& in, LineGroup& group, GroupRule rule)
    : in_(in), group_(group), rule_(rule), moves_(in.moves()) {
  // Nothing is carried over from an earlier source, also not from one whose
  // reading stopped early. The reader may outlive the walk, not the other
  // way round: its hold is set here and at each group, never at the end.
  group_.ClearToFreeEntry();
  in_.ReleaseHold();
  in_.FollowedMoves();
}

void GroupWalk::MoveViews() {
  moves_ = in_.moves();
  for (uint32_t i = 0; i < group_.count(); ++i)
    group_.entry(i).MoveViews(in_.moved_from(), in_.moved_size(), in_.moved_to());
  in_.FollowedMoves();
}

namespace {

// LastAmpersandPair, its usual answers without a call: no "&" at all, or
// the last "&" the end of a pair.
size_t LastPair(std::string_view line, size_t last_ampersand) {
  if (last_ampersand == std::string_view::npos) return last_ampersand;
  if (last_ampersand > 0 && line[last_ampersand - 1] == '&') return last_ampersand - 1;
  return LastAmpersandPair(line, last_ampersand);
}

}  // namespace

VOX_ALWAYS_INLINE void GroupWalk::TakeApart(size_t last_pair) {
  // A line read the long way stands in the reader's own copy until the
  // next read: the entry gets a copy.
  if (in_.InBuffer(line_)) [[likely]] {
    MakeLineEntryView(line_, last_pair, entry_);
  } else {
    MakeLineEntry(line_, last_pair, entry_);
  }
}

VOX_ALWAYS_INLINE GroupWalk::Role GroupWalk::Classify(bool not_plain_at_once) {
  const size_t last_ampersand = last_ampersand_;
  if (rule_ == GroupRule::kAnnotated) {
    // A line without "&&" has no annotation: it is not taken apart.
    const size_t last_pair = LastPair(line_, last_ampersand);
    if (last_pair == std::string_view::npos) return Role::kPlain;
    entry_ = &group_.free_entry();
    TakeApart(last_pair);
    switch (RoleInGroup(*entry_, group_)) {
      case LineRole::kPlain:
        return Role::kPlain;
      case LineRole::kNeutral:
        return Role::kNeutral;
      case LineRole::kStray:
        return Role::kStray;
      case LineRole::kStarts:
        return Role::kStarts;
      case LineRole::kJoins:
        return Role::kJoins;
    }
    return Role::kPlain;
  } else {
    // Only a line that holds a text string is taken apart.
    if (!not_plain_at_once && !HasQuote(line_)) return Role::kPlain;
    entry_ = &group_.free_entry();
    TakeApart(LastPair(line_, last_ampersand));
    switch (RoleOfStringLine(*entry_, group_)) {
      case StringLineRole::kOutside:
        return Role::kPlain;
      case StringLineRole::kStarts:
        return Role::kStarts;
      case StringLineRole::kJoins:
        return Role::kJoins;
    }
    return Role::kPlain;
  }
}

VOX_ALWAYS_INLINE void GroupWalk::StartOrJoin(uint64_t number) {
  // The group's lines stay where they were read until it is handed out.
  if (group_.IsEmpty()) in_.HoldFrom(line_.data());
  group_.AddFreeEntry(number);
}

WalkItem GroupWalk::LineItem(Role role) {
  switch (role) {
    case Role::kNeutral:
      return WalkItem::kNeutral;
    case Role::kStray:
      return WalkItem::kStray;
    default:
      return WalkItem::kPlain;
  }
}

WalkItem GroupWalk::HandGroup(Role held) {
  held_ = true;
  // The line in hand stays in the free entry, which the group's user
  // leaves alone.
  group_.HoldFreeEntry();
  held_role_ = held;
  cut_short_ = read_ == ReadResult::kTooLong;
  group_out_ = true;
  resume_ = true;
  line_number_ = group_.first_line();
  return WalkItem::kGroup;
}

WalkItem GroupWalk::Ended() {
  ended_ = true;
  resume_ = true;
  if (read_ != ReadResult::kTooLong) return WalkItem::kEnd;
  line_number_ = lines_ + 1;
  return WalkItem::kTooLong;
}

VOX_ALWAYS_INLINE WalkItem GroupWalk::Walk(Role role, bool have_line) {
  // The lines read, counted here and stored once on the way out.
  uint64_t lines = lines_;
  for (;; have_line = false) {
    if (!have_line) {
      if (!Read(lines)) {
        lines_ = lines;
        if (!group_.IsEmpty()) return HandGroup(Role::kPlain);
        line_number_ = lines;
        return Ended();
      }
      role = Classify(false);
    }
    switch (role) {
      case Role::kJoins:
        if (group_.count() == LineGroup::kCapacity) {
          lines_ = lines;
          line_number_ = lines;
          ended_ = true;
          resume_ = true;
          return WalkItem::kOverflow;
        }
        StartOrJoin(lines);
        break;
      case Role::kStarts:
        if (!group_.IsEmpty()) {
          lines_ = lines;
          return HandGroup(role);
        }
        StartOrJoin(lines);
        break;
      case Role::kPlain:
      case Role::kNeutral:
      case Role::kStray:
        lines_ = lines;
        if (!group_.IsEmpty()) return HandGroup(role);
        line_number_ = lines;
        return LineItem(role);
    }
  }
}

WalkItem GroupWalk::Resume() {
  if (group_out_) {
    // The line that ended the group, in the free entry, now the first.
    group_.ClearToFreeEntry();
    in_.ReleaseHold();
    entry_ = &group_.free_entry();
    group_out_ = false;
    resume_ = ended_;
    cut_short_ = false;
  }
  if (ended_) return WalkItem::kEnd;
  if (held_) {
    held_ = false;
    // The group handed out last was ended by the source's end or a line too long.
    if (read_ != ReadResult::kLine) return Ended();
    return Walk(held_role_, true);
  }
  return Walk(Role::kPlain, false);
}

WalkItem GroupWalk::TakeLineInHand() { return Walk(Classify(true), true); }

SourceStart JudgeSourceStart(GroupWalk& walk, WalkItem item) {
  const bool is_group = item == WalkItem::kGroup || item == WalkItem::kOverflow;
  const std::string_view first = is_group ? walk.group().entry(0).text : walk.line();
  if (IsBlankLine(first)) return SourceStart::kBlank;
  const uint64_t number = is_group ? walk.group().first_line() : walk.line_number();
  return StartsTranslationFile(first, number == 1) ? SourceStart::kTranslationFile
                                                   : SourceStart::kSource;
}

}  // namespace vox
