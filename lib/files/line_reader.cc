#include "line_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "failure.h"
#include "line_end_search.h"
#include "line_masks.h"

namespace vox {
namespace {

// The first block, and the scan of DecideLineEnd; a file that fills it is
// read on in blocks of kLargeBlock: fewer reads, and fewer lines cut by a
// block's edge, for the price of a buffer that only large files get.
constexpr size_t kBufferSize = 64 * 1024;
constexpr size_t kLargeBlock = 1024 * 1024;

}  // namespace

LineReader::LineReader(Disk& disk, Fd fd, LineCheck check, size_t long_line)
    : disk_(disk),
      fd_(fd),
      buffer_(new char[kBufferSize + kMaskPadding]),
      capacity_(kBufferSize),
      checked_(check == LineCheck::kSource),
      nul_checked_(check != LineCheck::kNone),
      stop_at_long_(check == LineCheck::kTranslation),
      large_block_(kLargeBlock),
      long_line_(long_line) {}

std::string LineReader::ErrorText() const {
  if (error_line_ == 0) return std::string(FailureText(error_));
  return AtLine(error_line_, error_);
}

namespace {

// Index of the first NUL or LF in p[0, n), or n. One pass, eight bytes at a
// time: a byte equal to c makes (w ^ c-pattern) hold a zero byte, which the
// borrow test finds; most lines are short and already in the cache, where
// this beats two calls of memchr.
size_t FirstNulOrLf(const char* p, size_t n) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kHighs = 0x8080808080808080u;
  constexpr uint64_t kLfs = kOnes * kLineFeed;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    const uint64_t l = w ^ kLfs;
    if ((((w - kOnes) & ~w) | ((l - kOnes) & ~l)) & kHighs) break;
  }
  for (; i < n; ++i)
    if (p[i] == '\0' || p[i] == kLineFeed) return i;
  return n;
}

}  // namespace

int LineReader::CheckBytes(const char* bytes, size_t size) const {
  if (!nul_checked_ || size == 0) return 0;
  if (mode_ != Mode::kCr || !checked_)
    return std::memchr(bytes, '\0', size) != nullptr ? kNulByte : 0;
  // The first offending byte decides, whatever the buffer's edges. In a CR
  // file every LF belongs to a line end; one inside a line is bare.
  const size_t i = FirstNulOrLf(bytes, size);
  if (i == size) return 0;
  return bytes[i] == kLineFeed ? kBareLf : kNulByte;
}

ReadResult LineReader::Refuse(int failure) {
  if (error_ == 0) {
    error_ = failure;
    error_line_ = lines_ + 1;
  }
  // line_end() still answers for the whole file; nothing before the reading
  // position held a line end yet.
  if (mode_ == Mode::kUndecided) DecideLineEnd(begin_);
  begin_ = end_;
  eof_ = true;
  return ReadResult::kEnd;
}

void LineReader::SetBlockSizes(size_t first, size_t large) {
  buffer_.reset(new char[first + kMaskPadding]);
  capacity_ = first;
  large_block_ = large;
}

bool LineReader::Fill() {
  if (begin_ < end_) return true;
  if (eof_) return false;
  if (consumed_ >= stop_at_) {
    eof_ = true;
    return false;
  }
  // The bytes held go on where they stand while the buffer has room after
  // them, else to the start of the buffer; without a hold it is read anew.
  // Not a line read the long way that is too long: its bytes are copied as
  // they come, and those held then stand apart from the file's next ones.
  const bool gap = long_start_ < end_ && end_ - long_start_ > long_line_ + 2;
  const size_t keep_end = gap ? long_start_ : end_;
  size_t kept = hold_ < keep_end ? keep_end - hold_ : 0;
  // A hold that no walk renews any more (it ended with a group in hand)
  // would keep ever more bytes: beyond those of a whole group it ends.
  if (kept > kMostHeld * (long_line_ + 2)) {
    hold_ = kNoHold;
    kept = 0;
  }
  const bool append = kept > 0 && capacity_ - end_ >= capacity_ / 2;
  // The last block was full: a large file, read on into a larger buffer
  // (which replaces the old one only when it gets bytes, or holds bytes).
  size_t capacity = capacity_;
  if (!append) {
    if (end_ == capacity_ && capacity_ < large_block_) capacity = large_block_;
    while (kept > capacity / 2) capacity *= 2;
  }
  std::unique_ptr<char[]> larger;
  if (capacity != capacity_) larger.reset(new char[capacity + kMaskPadding]);
  char* into = larger ? larger.get() : buffer_.get();
  const size_t start = append ? end_ : kept;
  if (kept > 0 && !append) {
    // To the buffer's start, unless they stand there already.
    if (into != buffer_.get() || hold_ > 0) {
      const char* const from = buffer_.get() + hold_;
      std::memmove(into, from, kept);
      if (move_seen_) {
        moved_from_ = reinterpret_cast<uintptr_t>(from);
        moved_size_ = kept;
        moved_to_ = into;
      } else {
        // The views have not followed the last move yet: this one takes the
        // bytes of that one on from where it put them.
        moved_to_ = into + (moved_to_ - from);
      }
      move_seen_ = false;
      ++moves_;
    }
    if (gap) {
      held_at_ = kept;
      held_offset_ = consumed_;
    } else if (held_at_ > hold_) {
      held_at_ -= hold_;
    } else {
      held_offset_ += hold_ - held_at_;
      held_at_ = 0;
    }
    if (long_start_ != kNoHold) long_start_ = gap ? kept : long_start_ - hold_;
    hold_ = 0;
    if (larger) {
      buffer_.swap(larger);
      capacity_ = capacity;
      larger.reset();
    }
    begin_ = end_ = kept;
    // The padding after the bytes held, as after any bytes read.
    std::memset(buffer_.get() + end_, 0, kMaskPadding);
  }
  // A hold at the reading position stays there.
  if (kept == 0 && hold_ != kNoHold) hold_ = 0;
  if (kept == 0 && long_start_ != kNoHold && !append) long_start_ = 0;
  const size_t room = capacity - start;
  size_t got = 0;
  const int error = positioned_ ? disk_.ReadAt(fd_, into + start, room, consumed_, &got)
                                : disk_.Read(fd_, into + start, room, &got);
  if (error != 0) {
    if (error_ == 0) error_ = error;
    got = 0;
  }
  if (got == 0) {
    // The last block stays held.
    eof_ = true;
    return false;
  }
  if (larger) {
    buffer_.swap(larger);
    capacity_ = capacity;
  }
  if (start == 0) {
    held_at_ = 0;
    held_offset_ = consumed_;
  }
  begin_ = start;
  end_ = start + got;
  consumed_ += got;
  // The last block of masks reaches past the bytes read: zeros there end no
  // line and hold no mark.
  std::memset(buffer_.get() + end_, 0, kMaskPadding);
  mask_base_ = kNoMasks;
  block_mark_ = 0;
  if (nul_checked_) {
    // Once per block, when first asked: a NUL byte is rare, and lines need
    // not look for it. The block masks find it on the way (PrepareBlockMasks).
    // The bytes before the new ones were all read as lines without one.
    nul_known_ = false;
    nul_from_ = start;
  }
  return got > 0;
}

void LineReader::FindNul() {
  const void* nul = std::memchr(buffer_.get() + nul_from_, '\0', end_ - nul_from_);
  nul_at_ =
      nul == nullptr ? kNoNul : static_cast<size_t>(static_cast<const char*>(nul) - buffer_.get());
  nul_known_ = true;
}

// Looks for a CR anywhere from buffer_[from] to the end of the file, without
// moving the reading position. Only an LF file lacks one.
void LineReader::DecideLineEnd(size_t from) {
  // A CR before any LF makes a CR file, whatever the descriptor: no need to
  // ask whether it can be read ahead.
  const char* buffer = buffer_.get();
  const void* cr = std::memchr(buffer + from, kCarriageReturn, end_ - from);
  if (cr != nullptr) {
    const size_t before_cr = static_cast<size_t>(static_cast<const char*>(cr) - buffer) - from;
    if (std::memchr(buffer + from, kLineFeed, before_cr) == nullptr) {
      mode_ = Mode::kCr;
      return;
    }
  }
  // A pipe cannot be read ahead: the first line end it delivers decides, so
  // that the result does not depend on how its bytes arrive.
  char probe = 0;
  size_t ignored = 0;
  const int probe_error = disk_.ReadAt(fd_, &probe, 0, 0, &ignored);
  if (probe_error == ESPIPE) {
    size_t i = from;
    while (i < end_ && buffer[i] != kCarriageReturn && buffer[i] != kLineFeed) ++i;
    mode_ = i < end_ && buffer[i] == kLineFeed ? Mode::kLf : Mode::kCr;
    return;
  }
  // A read error fails the file: one taken for an LF file by mistake would
  // have its lines cut wrongly.
  if (probe_error != 0) {
    if (error_ == 0) error_ = probe_error;
    mode_ = Mode::kCr;
    return;
  }
  if (cr != nullptr) {
    mode_ = Mode::kCr;
    return;
  }
  bool saw_lf = std::memchr(buffer + from, kLineFeed, end_ - from) != nullptr;
  if (!eof_) {
    std::unique_ptr<char[]> scan(new char[kBufferSize]);
    uint64_t offset = consumed_;
    for (;;) {
      size_t got = 0;
      const int error = disk_.ReadAt(fd_, scan.get(), kBufferSize, offset, &got);
      if (error != 0 && error_ == 0) error_ = error;
      if (error != 0 || got == 0) break;
      if (std::memchr(scan.get(), kCarriageReturn, got) != nullptr) {
        mode_ = Mode::kCr;
        return;
      }
      saw_lf = saw_lf || std::memchr(scan.get(), kLineFeed, got) != nullptr;
      // A translation file is refused at its first NUL byte: no need to look
      // beyond it (nor to read a device of NUL bytes for ever).
      if (stop_at_long_ && std::memchr(scan.get(), '\0', got) != nullptr) break;
      offset += got;
    }
  }
  mode_ = saw_lf ? Mode::kLf : Mode::kCr;
}

LineEnd LineReader::line_end() {
  if (mode_ == Mode::kUndecided) {
    Fill();
    DecideLineEnd(begin_);
  }
  return mode_ == Mode::kLf ? LineEnd::kLf : LineEnd::kCrLf;
}

size_t LineReader::FindTerminator(size_t from, size_t limit) {
  const char* p = buffer_.get();
  switch (mode_) {
    case Mode::kCr:
      if (const void* hit = std::memchr(p + from, kCarriageReturn, limit - from))
        return static_cast<size_t>(static_cast<const char*>(hit) - p);
      return limit;
    case Mode::kLf:
      if (const void* hit = std::memchr(p + from, kLineFeed, limit - from))
        return static_cast<size_t>(static_cast<const char*>(hit) - p);
      return limit;
    case Mode::kUndecided:
      for (size_t i = from; i < limit; ++i) {
        if (p[i] == kCarriageReturn) {
          mode_ = Mode::kCr;
          return i;
        }
        if (p[i] == kLineFeed) {
          DecideLineEnd(i);
          if (mode_ == Mode::kLf) return i;
          return FindTerminator(i + 1, limit);  // an ordinary byte in a CR file
        }
      }
      return limit;
  }
  return limit;
}

bool LineReader::ConsumeTerminator() {
  const bool was_cr = buffer_[begin_] == kCarriageReturn && mode_ == Mode::kCr;
  ++begin_;
  // In a CR file the byte after the CR belongs to the line end, whatever it
  // is; a checked source loses no byte that way.
  if (was_cr && Fill()) {
    if (checked_ && buffer_[begin_] != kLineFeed) return false;
    ++begin_;
  }
  return true;
}

namespace {

size_t LastMark(std::string_view s, char mark) {
  for (size_t i = s.size(); i > 0; --i)
    if (s[i - 1] == mark) return i - 1;
  return std::string_view::npos;
}

}  // namespace

size_t LineReader::SearchLine(size_t window, char mark, size_t* last_mark) {
  constexpr size_t kNone = std::string_view::npos;
  const size_t start = begin_;
  const size_t limit = start + window;
  size_t base = start & ~size_t{63};
  uint64_t from = ~uint64_t{0} << (start - base);  // the bits of the line's bytes
  size_t last = kNone;
  for (;;) {
    if (base != mask_base_ || mark != mask_mark_) {
      masks_ = ComputeLineMasks(buffer_.get() + base, mark);
      mask_base_ = base;
      mask_mark_ = mark;
    }
    const uint64_t ends = masks_.ends & from;
    uint64_t marks = masks_.marks & from;
    if (ends != 0) {
      const unsigned end = LowestBit(ends);
      marks &= (uint64_t{1} << end) - 1;  // the marks before the line end
      if (marks != 0) last = base + HighestBit(marks);
      const size_t at = base + end;
      if (at >= limit) return window;
      *last_mark = last == kNone ? kNone : last - start;
      return at - start;
    }
    if (marks != 0) last = base + HighestBit(marks);
    base += 64;
    if (base >= limit) return window;
    from = ~uint64_t{0};
  }
}

bool LineReader::ReadShortLine(std::string_view* line, ReadResult* result, char mark,
                               size_t* last_mark) {
  if (begin_ >= end_ || mode_ == Mode::kUndecided) return false;
  const char* start = buffer_.get() + begin_;
  const size_t available = end_ - begin_;
  const size_t window = std::min(available, long_line_);
  size_t length;
  size_t line_end;
  if (mode_ == Mode::kLf) {
    if (last_mark != nullptr) {
      // The search stops at a CR too: one that a pipe's LF file holds after
      // its first line end is an ordinary byte, left to the long way.
      length = SearchLine(window, mark, last_mark);
      if (length == window || start[length] != kLineFeed) return false;
    } else {
      const void* hit = std::memchr(start, kLineFeed, window);
      if (hit == nullptr) return false;
      length = static_cast<size_t>(static_cast<const char*>(hit) - start);
    }
    line_end = 1;
    if (nul_checked_ && nul_at() < begin_ + length) {
      *result = Refuse(kNulByte);
      return true;
    }
  } else {
    // One pass finds the CR, and whether an LF came before it, which a
    // checked source refuses; an LF first is left to the long way.
    if (checked_) {
      length = last_mark != nullptr ? SearchLine(window, mark, last_mark)
                                    : FirstCrOrLf(start, window, available);
      if (length == window || start[length] != kCarriageReturn) return false;
    } else {
      const void* hit = std::memchr(start, kCarriageReturn, window);
      if (hit == nullptr) return false;
      length = static_cast<size_t>(static_cast<const char*>(hit) - start);
      if (last_mark != nullptr) *last_mark = LastMark(std::string_view(start, length), mark);
    }
    line_end = 2;
    if (length + line_end > available) return false;
    if (!checked_ && nul_checked_ && nul_at() < begin_ + length) {
      *result = Refuse(kNulByte);
      return true;
    }
    if (checked_) {
      // The first offending byte decides: the NUL, then the byte after the CR.
      int failure = 0;
      if (nul_at() < begin_ + length)
        failure = kNulByte;
      else if (start[length + 1] != kLineFeed)
        failure = kCrWithoutLf;
      if (failure != 0) {
        *result = Refuse(failure);
        return true;
      }
    }
  }
  *line = std::string_view(start, length);
  begin_ += length + line_end;
  ++lines_;
  *result = ReadResult::kLine;
  return true;
}

void LineReader::PrepareBlockMasks(char mark) {
  if (mark == block_mark_ || mark == 0 || mode_ == Mode::kUndecided || begin_ >= end_) return;
  // The masks of the whole buffer, for the lines after this one.
  const size_t blocks = (end_ + 63) / 64;
  // Those before the reading position's block are not looked at again.
  const size_t first = begin_ / 64;
  // One more, past the bytes read: the block a read at the buffer's end
  // looks at when the bytes read fill their last block.
  if (blocks + 1 > block_masks_size_) {
    // As many as the bytes read need (at least twice the last number):
    // a small file's reader does not set up the masks of a whole empty
    // buffer.
    block_masks_size_ =
        std::min(std::max(blocks + 1, 2 * block_masks_size_), (capacity_ + 63) / 64 + 1);
    block_masks_.reset(new LineMasks[block_masks_size_]);
  }
  // The whole blocks of the bytes not yet looked at for a NUL are looked at
  // with the masks, the zeroed padding after the last one's bytes left out;
  // those before the first block, by themselves.
  if (!nul_known_ && nul_from_ < 64 * first) {
    const size_t lead = std::min(64 * first, end_) - nul_from_;
    const void* nul = std::memchr(buffer_.get() + nul_from_, '\0', lead);
    if (nul != nullptr) {
      nul_at_ = static_cast<size_t>(static_cast<const char*>(nul) - buffer_.get());
      nul_known_ = true;
    } else {
      nul_from_ += lead;
    }
  }
  const size_t whole = end_ / 64;
  const bool look = !nul_known_ && whole > first;
  const size_t checked = look ? whole - first : 0;
  const char* const from = buffer_.get() + 64 * first;
  const bool no_nul =
      mark == kEndsOnly
          ? ComputeLineEnds(from, blocks - first, checked, block_masks_.get() + first)
          : ComputeLineMasks(from, blocks - first, checked, mark, block_masks_.get() + first);
  if (look && no_nul) {
    // Then only the bytes of the last block, whole or not, may hold one.
    nul_from_ = std::max(nul_from_, 64 * whole);
    FindNul();
  } else if (!nul_known_) {
    FindNul();
  }
  // Past the last block, a line end that stops FindUsualLine's walk; it
  // holds no mark.
  block_masks_[blocks] = LineMasks{1, 0};
  block_mark_ = mark;
  const bool cr = mode_ == Mode::kCr;
  usual_pair_ = cr ? kCrLfPair : kLfPair;
  usual_looked_ = cr ? uint16_t{0xFFFF} : kFirstOfPair;
  usual_end_size_ = cr ? 2 : 1;
  // A NUL is never a line end: one at `at` or before it stands before it.
  usual_limit_ = std::min(end_, nul_at_);
}

ReadResult LineReader::ReadLinePlainly(std::string_view* line) {
  // Line ends are the same in the masks of any mark.
  if (block_mark_ == 0) {
    PrepareBlockMasks(kEndsOnly);
    size_t length;
    if (FindUsualLine(&length)) {
      *line = TakeUsualLine(length);
      return ReadResult::kLine;
    }
  }
  ReadResult result;
  if (ReadShortLine(line, &result)) return result;
  result = ReadLongWay(&spill_, nullptr);
  *line = spill_;
  return result;
}

ReadResult LineReader::ReadLineSlowly(std::string_view* line, char mark, size_t* last_mark) {
  if (mark != mask_mark_) {
    mask_mark_ = mark;
    mask_base_ = kNoMasks;
  }
  PrepareBlockMasks(mark);
  ReadResult result;
  if (ReadShortLine(line, &result, mark, last_mark)) return result;
  result = ReadLongWay(&spill_, nullptr);
  *line = spill_;
  *last_mark = LastMark(spill_, mark);
  return result;
}

ReadResult LineReader::ReadSourceLine(std::string* line, LineSink* rest) {
  std::string_view short_line;
  ReadResult result;
  if (ReadShortLine(&short_line, &result)) {
    if (result == ReadResult::kLine) line->assign(short_line.data(), short_line.size());
    return result;
  }
  return ReadLongWay(line, rest);
}

ReadResult LineReader::ReadLongWay(std::string* line, LineSink* rest, bool* head_written) {
  if (AtEnd()) return ReadResult::kEnd;
  // Where the line starts, for the refills while it is read.
  struct LongRead {
    size_t& start;
    ~LongRead() { start = kNoHold; }
  } long_read{long_start_};
  long_start_ = begin_;
  line->clear();
  // Store up to long_line_ characters.
  bool ended = false;  // by its line end or the end of the file
  for (;;) {
    if (!Fill()) {
      ended = true;
      break;
    }
    const size_t room = long_line_ - line->size();
    const size_t limit = std::min(end_, begin_ + room + 1);
    const size_t t = FindTerminator(begin_, limit);
    if (t < limit) {
      line->append(buffer_.get() + begin_, t - begin_);
      begin_ = t;
      // Checked before the line end is consumed: the mode is known by now.
      if (const int failure = CheckBytes(line->data(), line->size()); failure != 0)
        return Refuse(failure);
      if (!ConsumeTerminator()) return Refuse(kCrWithoutLf);
      ++lines_;
      return line->size() >= long_line_ ? ReadResult::kTooLong : ReadResult::kLine;
    }
    if (limit - begin_ <= room) {
      line->append(buffer_.get() + begin_, limit - begin_);
      begin_ = limit;
      continue;
    }
    // The byte after the 210th stored character is no line end: too long.
    line->append(buffer_.get() + begin_, room);
    begin_ += room;
    break;
  }
  if (const int failure = CheckBytes(line->data(), line->size()); failure != 0)
    return Refuse(failure);
  if (ended || stop_at_long_) {
    // Ended by the file's end, or reading ends here: the rest of the line
    // is never read.
    if (!ended) {
      if (mode_ == Mode::kUndecided) DecideLineEnd(begin_);
      begin_ = end_;
      eof_ = true;
    }
    // A read error ends the file as its end does.
    ++lines_;
    return line->size() >= long_line_ ? ReadResult::kTooLong : ReadResult::kLine;
  }
  if (head_written != nullptr) {
    rest->Write(*line);
    *head_written = true;
  }
  // Skip (or pass on) the rest of the line, through its line end.
  for (;;) {
    if (!Fill()) break;
    const size_t t = FindTerminator(begin_, end_);
    if (const int failure = CheckBytes(buffer_.get() + begin_, t - begin_); failure != 0)
      return Refuse(failure);
    if (rest != nullptr) rest->Write(std::string_view(buffer_.get() + begin_, t - begin_));
    if (t < end_) {
      begin_ = t;
      if (!ConsumeTerminator()) return Refuse(kCrWithoutLf);
      break;
    }
    begin_ = end_;
  }
  ++lines_;
  return ReadResult::kTooLong;
}

ReadResult LineReader::CopySourceLine(std::string* line, LineSink& copy) {
  std::string_view short_line;
  size_t length;
  if (FindUsualLine(&length)) {
    short_line = TakeUsualLine(length);
    line->assign(short_line.data(), short_line.size());
    copy.Write(short_line);
    return ReadResult::kLine;
  }
  ReadResult result;
  if (ReadShortLine(&short_line, &result)) {
    if (result == ReadResult::kLine) {
      line->assign(short_line.data(), short_line.size());
      copy.Write(*line);
    }
    return result;
  }
  // A too-long line whose rest follows has its head written first; any
  // other line is written whole once read.
  bool head_written = false;
  result = ReadLongWay(line, &copy, &head_written);
  if (result != ReadResult::kEnd && !head_written) copy.Write(*line);
  return result;
}

uint64_t LineReader::CopyLines(uint64_t count, LineSink& out) {
  // A line's own line end goes with it when it is out's: CR LF in a CR file
  // (a checked source's, or the usual line's), LF in an LF file.
  uint64_t done = 0;
  while (done < count) {
    if (AtEnd()) break;
    if (block_mark_ == 0) PrepareBlockMasks(kEndsOnly);
    const bool own_end = (mode_ == Mode::kCr) == (out.line_end() == LineEnd::kCrLf);
    size_t length;
    if (own_end && FindUsualLine(&length)) {
      // A run of usual lines, written at once: the bytes from the first
      // line's start to the last one's line end.
      const char* const run = buffer_.get() + begin_;
      do {
        TakeUsualLine(length);
        ++done;
      } while (done < count && FindUsualLine(&length));
      out.Write(std::string_view(run, static_cast<size_t>(buffer_.get() + begin_ - run)));
      continue;
    }
    if (FindUsualLine(&length)) {
      out.WriteLine(TakeUsualLine(length));
    } else {
      CopySourceLine(&spill_, out);
      out.EndLine();
    }
    ++done;
  }
  return done;
}

}  // namespace vox
