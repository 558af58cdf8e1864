// Reads source lines from a file through a large buffer, exactly as the
// byte-at-a-time line rule: a CR ends a line and the byte after it is dropped;
// a line of 210 characters or more is too long. A file without any CR but with
// at least one LF is an LF file: its lines end at LF instead. Sources are read
// with LineCheck::kSource: a file whose bytes that rule would not give back
// (a CR before a byte other than LF, a NUL byte, an LF without CR in a file
// of CR LF lines) ends at the line concerned with a failure in error().
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "always_inline.h"
#include "disk.h"
#include "line_masks.h"
#include "line_rule.h"
#include "line_sink.h"

namespace vox {

enum class LineCheck {
  kNone,    // every byte read as the line rule says
  kSource,  // refuse what the line rule would not give back byte for byte
  // Translation files: a NUL byte is refused (no text file), and a line of
  // 210 characters or more ends the reading at its 210th character, so that
  // an endless line is not read to its end.
  kTranslation,
};

class LineReader final : public LineSource {
 public:
  // Reads `fd` (not owned, not closed). A line of `long_line` characters or
  // more is too long (kLongLine unless a reader judges lengths itself).
  LineReader(Disk& disk, Fd fd, LineCheck check = LineCheck::kNone, size_t long_line = kLongLine);
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // ReadSourceLine. When `rest` is given, the bytes of a too-long line beyond
  // the first 210 are written to it instead of being dropped (the line end not
  // included).
  ReadResult ReadSourceLine(std::string* line, LineSink* rest = nullptr);
  // ReadSourceLine without a copy: `line` views the reader's buffer (or its
  // own copy of a line that the buffer's edge cuts) and stays valid until the
  // next call that reads.
  // Inline: the usual line is found by the masks of its blocks.
  VOX_ALWAYS_INLINE ReadResult ReadLine(std::string_view* line) {
    size_t length;
    if (FindUsualLine(&length)) {
      *line = TakeUsualLine(length);
      return ReadResult::kLine;
    }
    return ReadLinePlainly(line);
  }
  // ReadLine that also tells where the line's last `mark` stands: its index,
  // or npos. The same look at the bytes finds both. Inline: the usual line,
  // short and whole in the buffer, is found by the masks of its blocks.
  VOX_ALWAYS_INLINE ReadResult ReadLine(std::string_view* line, char mark, size_t* last_mark) {
    if (ReadUsualLine(line, mark, last_mark)) return ReadResult::kLine;
    return ReadLineSlowly(line, mark, last_mark);
  }
  // ReadLine's inline part: reads the usual line (shorter than the limit,
  // its line end whole in the buffer, no NUL before it) when the block masks
  // of `mark` stand, and returns true; else reads nothing and returns false,
  // and ReadLineSlowly reads the line. It never refills the buffer, so views
  // of held bytes do not move.
  VOX_ALWAYS_INLINE bool ReadUsualLine(std::string_view* line, char mark, size_t* last_mark) {
    // Block masks stand only once the line end is decided.
    if (mark != 0 && mark == block_mark_) {
      const char* const buffer = buffer_.get();
      const size_t start = begin_;
      // A NUL before the line's end, too, is the slow way's.
      const size_t stop = std::min(usual_limit_, start + long_line_);
      size_t base = start & ~size_t{63};
      uint64_t from = ~uint64_t{0} << (start - base);  // the bits of the line's bytes
      const LineMasks* masks = block_masks_.get() + base / 64;
      uint64_t marks = 0;  // the last block's marks seen
      size_t marks_base = 0;
      uint64_t ends = masks->ends & from;
      while (ends == 0) {
        if ((masks->marks & from) != 0) {
          marks = masks->marks & from;
          marks_base = base;
        }
        base += 64;
        if (base >= stop) return false;
        ++masks;
        from = ~uint64_t{0};
        ends = masks->ends;
      }
      const unsigned end = LowestBit(ends);
      const size_t at = base + end;
      // A CR LF (or, in an LF file, an LF) whole in the buffer ends the line:
      // two bytes compared at once, the zeroed padding after the bytes read
      // standing for a line end cut by the buffer's edge. Anything else is
      // the slow way's.
      uint16_t pair;
      std::memcpy(&pair, buffer + at, 2);
      if (((pair & usual_looked_) ^ usual_pair_) != 0 || at >= stop) return false;
      const uint64_t before = masks->marks & from & ((uint64_t{1} << end) - 1);
      if (before != 0) {
        marks = before;
        marks_base = base;
      }
      *last_mark = marks != 0 ? marks_base + HighestBit(marks) - start : std::string_view::npos;
      begin_ = at + usual_end_size_;
      ++lines_;
      *line = std::string_view(buffer + start, at - start);
      return true;
    }
    return false;
  }
  // ReadLine(line, mark, last_mark) for every line the inline part leaves.
  ReadResult ReadLineSlowly(std::string_view* line, char mark, size_t* last_mark);
  ReadResult NextLine(std::string_view* line) override { return ReadLine(line); }
  // ReadSourceLine that also writes the line to `copy`, without its line end;
  // a too-long line whole, its characters beyond the first 210 included.
  ReadResult CopySourceLine(std::string* line, LineSink& copy);
  // Copies the next `count` lines to `out`, each followed by out's line end,
  // as many calls of CopySourceLine and EndLine would, and returns how many
  // lines it dealt with: fewer than `count` only when the file ends or is
  // refused (the refused line's line end written, as one by one). The usual
  // lines go from the buffer to `out` as runs, their line ends with them
  // where they are out's.
  uint64_t CopyLines(uint64_t count, LineSink& out);

  // Reads from `offset` of the file on, whatever the descriptor's position,
  // which stays as it was; only before the first read.
  void ReadFromOffset(uint64_t offset) {
    consumed_ = offset;
    positioned_ = true;
  }

  // Inline: bytes in hand need no refill.
  bool AtEnd() { return begin_ >= end_ && !Fill(); }
  // Holds the bytes of the buffer from `from` on (a view of a line handed
  // out, else the reading position) across the refills until ReleaseHold:
  // a refill keeps them, at the buffer's start when it must move them. A
  // line too long is not kept, nor more than a whole group's lines.
  // Views of them then stand elsewhere: moves() counts the moves, and
  // Moved gives a view's new place.
  void HoldFrom(const char* from) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(from);
    const uintptr_t base = reinterpret_cast<uintptr_t>(buffer_.get());
    hold_ = at >= base && at - base <= end_ ? static_cast<size_t>(at - base) : begin_;
  }
  void ReleaseHold() { hold_ = kNoHold; }
  uint64_t moves() const { return moves_; }
  // The views followed the moves so far: a later move is one of its own.
  void FollowedMoves() { move_seen_ = true; }
  // `view` moved with the held bytes by the last move, if it viewed them.
  std::string_view Moved(std::string_view view) const {
    const uintptr_t at = reinterpret_cast<uintptr_t>(view.data());
    if (at < moved_from_ || at - moved_from_ + view.size() > moved_size_) return view;
    return std::string_view(moved_to_ + (at - moved_from_), view.size());
  }
  // The range the last move took the held bytes from, and where to.
  uintptr_t moved_from() const { return moved_from_; }
  size_t moved_size() const { return moved_size_; }
  const char* moved_to() const { return moved_to_; }
  // Whether a line that ReadLine handed out views the buffer rather than
  // the reader's copy of a line read the long way.
  bool InBuffer(std::string_view line) const { return line.data() != spill_.data(); }
  // The sizes of the first block and of the larger ones; only before the
  // first read (the buffer's edges met more often, for tests).
  void SetBlockSizes(size_t first, size_t large);

  // The file's size as known (under a lock, say): reading stops there instead
  // of asking the system once more for an end it has already told. A file
  // that grew meanwhile is the business of whoever knew the size.
  void StopAt(uint64_t size) { stop_at_ = size; }
  // The bytes of the block in hand from the file offset `offset` to the
  // block's end; empty when the block does not hold that offset. Valid until
  // the next call that reads.
  std::string_view HeldFrom(uint64_t offset) const {
    if (offset < held_offset_ || offset - held_offset_ >= end_ - held_at_) return {};
    const size_t at = held_at_ + static_cast<size_t>(offset - held_offset_);
    return std::string_view(buffer_.get() + at, end_ - at);
  }
  // The line end this file uses: kLf for an LF file, else kCrLf.
  LineEnd line_end() override;
  // The first read error (errno) or, with LineCheck::kSource, the refusal
  // (kCrWithoutLf, kNulByte or kBareLf of failure.h), with
  // LineCheck::kTranslation kNulByte; 0 if none. Either ends
  // the file: reading then gives kEnd.
  int error() const { return error_; }
  // The 1-based number of the line that a refusal names; 0 without one.
  uint64_t error_line() const { return error_line_; }
  // The reason of error() for a message: the system's text of an errno, or
  // "line N: " and what is wrong with that line.
  std::string ErrorText() const;

 private:
  // The common case: a line of at most 209 characters whose whole line end
  // is in the buffer. False when the line must be read the long way.
  // With `last_mark`, also the last `mark` in the line.
  bool ReadShortLine(std::string_view* line, ReadResult* result, char mark = 0,
                     size_t* last_mark = nullptr);
  // Whether the line at begin_ is the usual one, found by the block masks of
  // any mark: shorter than long_line_, ended by CR LF (in an LF file by an
  // LF) whole in the buffer, no NUL before its end. Sets *length then.
  VOX_ALWAYS_INLINE bool FindUsualLine(size_t* length) const {
    if (block_mark_ == 0) return false;  // also while the line end is undecided
    const size_t start = begin_;
    const LineMasks* masks = block_masks_.get() + start / 64;
    // The line ends from start on, bit 0 standing for start.
    uint64_t ends = masks->ends >> (start % 64);
    size_t at = start;
    if (ends == 0) {
      // The line goes on into the next blocks. The block after the last one
      // read holds a line end of its own, so the walk stops there at the
      // latest; a line end found that far is no usual one.
      at = (start | 63) + 1;
      while ((ends = (++masks)->ends) == 0) at += 64;
    }
    at += LowestBit(ends);
    // Past the bytes read, past a NUL or too long: the slow way's.
    if (at >= usual_limit_ || at - start >= long_line_) return false;
    // Zeros stand after the bytes read: a CR LF cut by the buffer's edge is
    // not taken for a whole one.
    uint16_t pair;
    std::memcpy(&pair, buffer_.get() + at, 2);
    if (((pair & usual_looked_) ^ usual_pair_) != 0) return false;
    *length = at - start;
    return true;
  }
  // The line FindUsualLine found, read: a view of the buffer.
  VOX_ALWAYS_INLINE std::string_view TakeUsualLine(size_t length) {
    const std::string_view line(buffer_.get() + begin_, length);
    begin_ += length + usual_end_size_;
    ++lines_;
    return line;
  }
  // ReadLine(line) for every line the inline part leaves.
  ReadResult ReadLinePlainly(std::string_view* line);
  // The masks of every block of the buffer for `mark`, unless they are there;
  // for kEndsOnly those of the line ends alone (no mark: a line end is never
  // one).
  static constexpr char kEndsOnly = kLineFeed;
  void PrepareBlockMasks(char mark);
  // Any line, also one too long; `rest` as in ReadSourceLine. With
  // `head_written`, a too-long line whose rest goes to `rest` has its first
  // characters written there before that rest, and *head_written is set.
  ReadResult ReadLongWay(std::string* line, LineSink* rest, bool* head_written = nullptr);
  // The index, from begin_, of the first CR or LF within `window` bytes (or
  // `window`), and in *last_mark that of the last `mark` before it, by the
  // masks of the buffer's 64-byte blocks.
  size_t SearchLine(size_t window, char mark, size_t* last_mark);
  bool Fill();  // refills an empty buffer; false at end of file or on error
  void DecideLineEnd(size_t from);
  // Index of the first line end in buffer_[from, limit), or limit.
  size_t FindTerminator(size_t from, size_t limit);
  // Past the line end at buffer_[begin_]; false when a checked source is
  // refused because a CR is followed by another byte than LF.
  bool ConsumeTerminator();
  // With LineCheck::kSource: 0, or the refusal that these bytes of a line
  // (its line end not included) lead to.
  int CheckBytes(const char* bytes, size_t size) const;
  // Ends the file with the refusal `failure` of the line being read.
  ReadResult Refuse(int failure);

  Disk& disk_;
  Fd fd_;
  std::unique_ptr<char[]> buffer_;
  size_t capacity_;  // of buffer_, the padding not counted
  size_t begin_ = 0;
  size_t end_ = 0;
  uint64_t consumed_ = 0;  // file offset of buffer_[end_]
  // The bytes from buffer_[held_at_] on follow each other in the file from
  // held_offset_ on; those before are held ones that a line too long cut
  // off from them.
  uint64_t held_offset_ = 0;
  size_t held_at_ = 0;
  uint64_t stop_at_ = UINT64_MAX;
  bool positioned_ = false;  // ReadFromOffset: each read says where
  bool eof_ = false;
  int error_ = 0;
  bool checked_;       // kSource
  bool nul_checked_;   // kSource or kTranslation
  bool stop_at_long_;  // kTranslation
  static constexpr size_t kNoNul = static_cast<size_t>(-1);
  size_t nul_at_ = kNoNul;  // nul_checked_: index of the first NUL in the buffer
  // nul_at_ stands for the bytes read; else the bytes from nul_from_ on are
  // still to be looked at (those before it hold none).
  bool nul_known_ = true;
  size_t nul_from_ = 0;
  // nul_at_, looked for first when a refill left it open.
  size_t nul_at() {
    if (!nul_known_) FindNul();
    return nul_at_;
  }
  // Sets nul_at_ by a look at the bytes from nul_from_ on.
  void FindNul();
  uint64_t lines_ = 0;  // lines handed out
  uint64_t error_line_ = 0;
  // Two bytes as one load compares them: CR LF, an LF and any byte, and the
  // bits of the first of the two.
  static constexpr uint16_t kCrLfPair = std::bit_cast<uint16_t>(kCrLfBytes);
  static constexpr uint16_t kLfPair = std::bit_cast<uint16_t>(std::array<char, 2>{kLineFeed, 0});
  static constexpr uint16_t kFirstOfPair =
      std::bit_cast<uint16_t>(std::array<unsigned char, 2>{0xFF, 0});
  // Zeroed bytes after those read, so that the masks of the last block can
  // be taken whole.
  static constexpr size_t kMaskPadding = 64;
  static constexpr size_t kNoMasks = static_cast<size_t>(-1);
  size_t mask_base_ = kNoMasks;  // the block that masks_ stands for
  char mask_mark_ = 0;
  LineMasks masks_;
  // The masks of every block of the buffer, for the mark block_mark_ (0:
  // none yet since the last refill), computed at once when the first line
  // of a refill is read with a mark.
  std::unique_ptr<LineMasks[]> block_masks_;
  size_t block_masks_size_ = 0;
  char block_mark_ = 0;
  // The usual line end as FindUsualLine compares it, set with the block
  // masks (the line end is decided by then): CR LF, or an LF in an LF file.
  uint16_t usual_pair_ = 0;
  uint16_t usual_looked_ = 0;
  size_t usual_end_size_ = 0;
  // The end of the bytes read, or the first NUL before it: a line end found
  // at or after it is not the usual one.
  size_t usual_limit_ = 0;
  std::string spill_;  // ReadLine: a line read the long way
  static constexpr size_t kNoHold = static_cast<size_t>(-1);
  static constexpr size_t kMostHeld = 128;  // lines of the longest length
  size_t hold_ = kNoHold;                   // HoldFrom: the first byte a refill keeps
  size_t long_start_ = kNoHold;             // ReadLongWay: where its line starts
  uint64_t moves_ = 0;
  bool move_seen_ = true;
  uintptr_t moved_from_ = 0;  // the last move: the bytes' old place, their size, the new one
  size_t moved_size_ = 0;
  const char* moved_to_ = nullptr;
  size_t large_block_;
  enum class Mode { kUndecided, kCr, kLf } mode_ = Mode::kUndecided;
  size_t long_line_;
};

}  // namespace vox
