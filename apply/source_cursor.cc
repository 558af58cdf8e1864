#include "source_cursor.h"

#include <cstring>
#include <utility>

#include "output_file.h"
#include "source_line.h"
#include "string_groups.h"
#include "text.h"

namespace vox {

SourceCursor::SourceCursor(LineReader& in, OutputFile* out) : in_(in), out_(out) {
  pending_.ReserveForLongestLine();
  scratch_.reserve(kLongLine + 1);
}

// Inline: every line of a group is read ahead.
VOX_ALWAYS_INLINE bool SourceCursor::ReadAhead() {
  if (has_pending_) return true;
  // A view into the reader's buffer: nothing reads before the line is dealt with.
  const ReadResult read = in_.ReadLine(&pending_line_);
  if (read == ReadResult::kEnd) return false;
  has_pending_ = true;
  pending_too_long_ = read == ReadResult::kTooLong;
  // Its characters beyond the first 210 are gone.
  if (pending_too_long_ && out_ != nullptr) lost_line_ = true;
  return true;
}

void SourceCursor::CopyOne() {
  if (has_pending_) {
    has_pending_ = false;
    if (out_ != nullptr) out_->WriteLine(pending_line_);
  } else if (out_ != nullptr) {
    // A long line goes through whole.
    in_.CopySourceLine(&scratch_, *out_);
    out_->EndLine();
  } else {
    std::string_view passed;
    in_.ReadLine(&passed);
  }
  ++next_line_;
}

bool SourceCursor::CopyUpTo(uint64_t line) {
  if (line < next_line_) return false;
  if (next_line_ < line && has_pending_) CopyOne();
  if (next_line_ < line && out_ != nullptr) {
    // Straight from the reader's buffer, a run of lines at a time.
    const uint64_t wanted = line - next_line_;
    const uint64_t copied = in_.CopyLines(wanted, *out_);
    next_line_ += copied;
    if (copied < wanted) return false;
  }
  while (next_line_ < line) {
    if (!has_pending_ && in_.AtEnd()) return false;
    CopyOne();
  }
  return true;
}

bool SourceCursor::SkipLine() {
  if (!ReadAhead()) return false;
  has_pending_ = false;
  ++next_line_;
  return true;
}

namespace {

// Whether `line` is taken apart as `like` was: it is the same text, or it is
// `like` commented out by a "*" put over the blank before its code (the code
// found is then the same, and so are the annotation and what it hides).
VOX_ALWAYS_INLINE bool TakesApartAs(std::string_view line, const LineEntry& like, bool* commented) {
  const std::string_view text = like.text;
  const size_t size = line.size();
  if (size != text.size()) return false;
  // A "*" where `like` has a blank can only be a marker put over it: the
  // blanks before it and the rest after it are then compared, once each.
  const size_t marker = LeadingSpaces(line);
  if (marker < size && line[marker] == '*' && text[marker] == ' ') {
    // `like` begins with blanks up to the marker's place when its bytes
    // before it are the line's, which are blanks (there are none usually).
    if (like.commented || (marker != 0 && std::memcmp(line.data(), text.data(), marker) != 0) ||
        std::memcmp(line.data() + marker + 1, text.data() + marker + 1, size - marker - 1) != 0)
      return false;
    *commented = true;
    return true;
  }
  if (line != text) return false;
  *commented = like.commented;
  return true;
}

}  // namespace

VOX_ALWAYS_INLINE std::string_view SourceCursor::KeepPending(LineEntry* entry) {
  if (in_.InBuffer(pending_line_)) [[likely]]
    return pending_line_;
  // Room for the commented lines of the usual group, less than a page, so
  // that memory stays as it was; a line that finds no room left is kept by
  // its entry.
  constexpr size_t kRoom = 16 * kLongLine;
  const size_t size = pending_line_.size();
  if (kept_size_ + size > kRoom) [[unlikely]] {
    entry->Keep(pending_line_);
    return entry->text;
  }
  if (kept_ == nullptr) kept_ = std::make_unique<char[]>(kRoom);
  char* const at = kept_.get() + kept_size_;
  std::memcpy(at, pending_line_.data(), size);
  kept_size_ += size;
  return std::string_view(at, size);
}

VOX_ALWAYS_INLINE void SourceCursor::TakePendingAs(const LineEntry& like, bool commented,
                                                   LineEntry* entry) {
  // Only a line that differs by its marker needs a text of its own.
  entry->text = commented == like.commented ? like.text : KeepPending(entry);
  entry->code = like.code;
  entry->tag = like.tag;
  entry->commented = commented;
  entry->hides_text = like.hides_text;
}

VOX_ALWAYS_INLINE void SourceCursor::SplitPending(size_t last_pair,
                                                  std::span<const LineEntry>* like,
                                                  const LineEntry* spare, LineEntry* entry) {
  bool commented = false;
  if (!like->empty() && TakesApartAs(pending_line_, like->front(), &commented)) {
    TakePendingAs(like->front(), commented, entry);
    *like = like->subspan(1);
    ++lines_as_offered_;
    return;
  }
  if (spare != nullptr && TakesApartAs(pending_line_, *spare, &commented)) {
    TakePendingAs(*spare, commented, entry);
    return;
  }
  if (last_pair == std::string_view::npos) last_pair = LastAmpersandPair(pending_line_);
  MakeLineEntry(pending_line_, last_pair, entry);
}

VOX_ALWAYS_INLINE bool SourceCursor::ReadAheadInGroup(LineGroup* group) {
  if (!ReadAhead()) return false;
  if (in_.moves() != moves_) [[unlikely]] {
    for (uint32_t i = 0; i < group->count(); ++i)
      group->entry(i).MoveViews(in_.moved_from(), in_.moved_size(), in_.moved_to());
    in_.FollowedMoves();
    moves_ = in_.moves();
  }
  return true;
}

template <bool kOffered>
VOX_ALWAYS_INLINE bool SourceCursor::ReadHeldGroup(LineGroup* group,
                                                   std::span<const LineEntry> like,
                                                   const LineEntry* spare) {
  // Each line is taken apart in the group's free entry, and joins it where
  // it stands; the line that ends the group stays pending as a line only.
  SplitPending(std::string_view::npos, &like, spare, &group->free_entry());
  if (RoleOfStringLine(group->free_entry(), *group) != StringLineRole::kStarts) return false;
  for (;;) {
    hides_text_ |= group->free_entry().hides_text;
    group->AddFreeEntry(next_line_);
    has_pending_ = false;
    ++next_line_;
    // A group that cannot be held is no group any translation stands for;
    // it ends where the group is full.
    if (group->count() == LineGroup::kCapacity) return true;
    // Only a commented string line with a tag joins: without "&&" it has none.
    if (!(kOffered ? ReadAheadInGroup(group) : ReadAhead()) || pending_too_long_) return true;
    LineEntry& entry = group->free_entry();
    // A line taken apart as the next offered one, which has a tag: its "&&"
    // and its marker are known without looking for them.
    bool commented = false;
    const bool as_offered = !like.empty() && !like.front().tag.empty() &&
                            TakesApartAs(pending_line_, like.front(), &commented);
    if (as_offered || (spare != nullptr && TakesApartAs(pending_line_, *spare, &commented))) {
      if (!commented || !HasQuote(pending_line_)) return true;
      if (as_offered) {
        TakePendingAs(like.front(), commented, &entry);
        like = like.subspan(1);
        ++lines_as_offered_;
      } else {
        TakePendingAs(*spare, commented, &entry);
      }
      if (RoleOfStringLine(entry, *group) != StringLineRole::kJoins) return true;
      continue;
    }
    // Only a commented line joins: the next group's active line, or code,
    // ends it here. Its first character that is not a blank tells most.
    const size_t lead = LeadingSpaces(pending_line_);
    if (lead == pending_line_.size() || (pending_line_[lead] != '*' && pending_line_[lead] != '&'))
      return true;
    const size_t pair = LastAmpersandPair(pending_line_);
    size_t marker = 0;
    if (pair == std::string_view::npos || !FindCommentMarker(pending_line_, &marker) ||
        !HasQuote(pending_line_))
      return true;
    SplitPending(pair, &like, spare, &entry);
    if (RoleOfStringLine(entry, *group) != StringLineRole::kJoins) return true;
  }
}

template <bool kOffered>
VOX_ALWAYS_INLINE bool SourceCursor::ReadGroupOf(LineGroup* group, std::span<const LineEntry> like,
                                                 const LineEntry* spare) {
  group->Clear();
  lines_as_offered_ = 0;
  hides_text_ = false;
  kept_size_ = 0;
  if (spare != nullptr && spare->tag.empty()) spare = nullptr;
  if (!ReadAhead() || pending_too_long_ || !HasQuote(pending_line_)) return false;
  if (!kOffered) return ReadHeldGroup<false>(group, {}, nullptr);
  // Lines taken apart as lines offered may view the buffer: the reader keeps
  // its bytes from the group's first line on while the group is read. No
  // read follows before the group is used.
  in_.HoldFrom(pending_line_.data());
  const bool read = ReadHeldGroup<true>(group, like, spare);
  in_.ReleaseHold();
  return read;
}

bool SourceCursor::ReadGroup(LineGroup* group) { return ReadGroupOf<false>(group, {}, nullptr); }

bool SourceCursor::ReadGroup(LineGroup* group, std::span<const LineEntry> like,
                             const LineEntry* spare) {
  return ReadGroupOf<true>(group, like, spare);
}

void SourceCursor::DropLines(uint64_t count, LineGroup* group) {
  group->Clear();
  for (uint64_t i = 0; i < count; ++i) {
    if (!ReadAhead()) return;
    if (group->count() < LineGroup::kCapacity) {
      MakeLineEntry(pending_line_, &pending_);
      group->Add(std::move(pending_), next_line_);
    }
    has_pending_ = false;
    ++next_line_;
  }
}

void SourceCursor::CopyRest() {
  if (has_pending_) CopyOne();
  if (out_ != nullptr) {
    // Until the file ends or is refused.
    next_line_ += in_.CopyLines(UINT64_MAX, *out_);
    return;
  }
  while (!in_.AtEnd()) CopyOne();
}

}  // namespace vox
