// Buffered text output with one line end. The writers of the line format
// write here; where the bytes go when the buffer is full is the business of
// the class that derives from this one.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "always_inline.h"
#include "line_rule.h"

namespace vox {

// Copies one of 16 to 128 bytes (most lines of code) as two, four or eight
// 16-byte moves that overlap, read and written only within the `size`
// bytes, without a call; false, with nothing done, for any other size.
VOX_ALWAYS_INLINE bool CopyMidBytes(char* to, const char* from, size_t size) {
  struct Block {
    char bytes[16];
  };
  if (size < 16 || size > 128) return false;
  Block head, tail;
  std::memcpy(&head, from, 16);
  std::memcpy(&tail, from + size - 16, 16);
  if (size > 32) {
    Block second, third;
    std::memcpy(&second, from + 16, 16);
    std::memcpy(&third, from + size - 32, 16);
    if (size > 64) {
      Block b2, b3, t2, t3;
      std::memcpy(&b2, from + 32, 16);
      std::memcpy(&b3, from + 48, 16);
      std::memcpy(&t2, from + size - 48, 16);
      std::memcpy(&t3, from + size - 64, 16);
      std::memcpy(to + 32, &b2, 16);
      std::memcpy(to + 48, &b3, 16);
      std::memcpy(to + size - 48, &t2, 16);
      std::memcpy(to + size - 64, &t3, 16);
    }
    std::memcpy(to + 16, &second, 16);
    std::memcpy(to + size - 32, &third, 16);
  }
  std::memcpy(to, &head, 16);
  std::memcpy(to + size - 16, &tail, 16);
  return true;
}

// Copies `size` bytes: one of 16 to 128 by CopyMidBytes, any other by memcpy.
VOX_ALWAYS_INLINE void CopyLineBytes(char* to, const char* from, size_t size) {
  if (CopyMidBytes(to, from, size)) return;
  if (size != 0) std::memcpy(to, from, size);
}

// Copies `size` bytes, sizeof(Word) to 2 * sizeof(Word) of them, as two
// moves of a Word that overlap: the first bytes and the last, both loaded
// before either store.
template <typename Word>
VOX_ALWAYS_INLINE void CopyTwoOverlappingWords(char* to, const char* from, size_t size) {
  Word head, tail;
  std::memcpy(&head, from, sizeof(Word));
  std::memcpy(&tail, from + size - sizeof(Word), sizeof(Word));
  std::memcpy(to, &head, sizeof(Word));
  std::memcpy(to + size - sizeof(Word), &tail, sizeof(Word));
}

// CopyLineBytes that also copies one of 4 to 15 bytes without a call, as
// two overlapping moves of eight or four: for whole lines, a tenth of which
// are that short (the code of an annotated line rarely is).
VOX_ALWAYS_INLINE void CopyLineOrShortBytes(char* to, const char* from, size_t size) {
  if (CopyMidBytes(to, from, size)) return;
  if (size >= 8 && size < 16) {
    CopyTwoOverlappingWords<uint64_t>(to, from, size);
    return;
  }
  if (size >= 4 && size < 8) {
    CopyTwoOverlappingWords<uint32_t>(to, from, size);
    return;
  }
  if (size != 0) std::memcpy(to, from, size);
}

class LineSink {
 public:
  // A full buffer is handed over up to the last multiple of this size
  // counted from the output's first byte, the rest kept for the next: the
  // writes of full buffers start and end at offsets aligned so, also after
  // a Flush that ended elsewhere, and there the file system keeps a file in
  // large pages and writes it for much less per byte (a quarter less time
  // for writes of 256 KiB than at offsets aligned to a page only).
  static constexpr size_t kHandOverUnit = 64 * 1024;
  // Bytes gathered before one hand-over: large writes cost the file system
  // much less per byte. Four units, and room past them for the piece that
  // overflows them, which is the most that stays behind.
  static constexpr size_t kBufferSize = 4 * kHandOverUnit + 4 * 1024;

  explicit LineSink(LineEnd end)
      : end_(end),
        end_size_(LineEndText(end).size()),
        end_bytes_{end == LineEnd::kCrLf ? kCarriageReturn : kLineFeed, kLineFeed},
        buffer_(new char[kBufferSize + kSlack]),
        next_(buffer_.get()),
        limit_(buffer_.get() + kBufferSize) {}
  virtual ~LineSink() = default;  // a derived class flushes in its own destructor
  LineSink(const LineSink&) = delete;
  LineSink& operator=(const LineSink&) = delete;

  // Inline: the writers call these several times per line; only a full
  // buffer leaves the header.
  void Write(std::string_view text) {
    if (text.size() <= Left()) {
      if (!text.empty()) std::memcpy(next_, text.data(), text.size());
      next_ += text.size();
      return;
    }
    WriteThrough(text);
  }
  void Write(char c) {
    if (next_ == limit_) HandOverUnits();
    *next_++ = c;
  }
  void EndLine() {
    if (Left() < end_size_) {
      WriteThrough(LineEndText(end_));
      return;
    }
    next_ = PutLineEnd(next_);
  }
  // A line and its line end: one test of the room left for both.
  VOX_ALWAYS_INLINE void WriteLine(std::string_view text) {
    if (text.size() + 2 <= Left()) {
      char* const p = next_;
      const size_t size = text.size();
      // Loaded before the copy, whose stores may alias them.
      uint16_t end_bytes;
      std::memcpy(&end_bytes, end_bytes_, 2);
      const size_t end_size = end_size_;
      CopyLineOrShortBytes(p, text.data(), size);
      std::memcpy(p + size, &end_bytes, 2);
      next_ = p + size + end_size;
      return;
    }
    Write(text);
    EndLine();
  }
  LineEnd line_end() const { return end_; }
  // Bytes that are no text of the sources' code page (names as the system
  // gives them): written as they are where the sink converts text.
  virtual void WriteBytes(std::string_view bytes) { Write(bytes); }

  // A line of known length written in one piece: room for `size` bytes (at
  // most kBufferSize), filled by the caller, then counted by Wrote(size).
  char* Room(size_t size) {
    if (size > Left()) MakeRoom(size);
    return next_;
  }
  void Wrote(size_t size) { next_ += size; }
  // Puts the line end at `at` and returns the position after it; the byte
  // after a line end of one byte may be overwritten (the buffer has room
  // for it past its end).
  char* PutLineEnd(char* at) const {
    std::memcpy(at, end_bytes_, 2);
    return at + end_size_;
  }
  size_t line_end_size() const { return end_size_; }
  // The line end as PutLineEnd puts it, for a writer that keeps it in a
  // register: `bytes` moved at once, `size` of them kept.
  struct EndMove {
    uint16_t bytes;
    size_t size;
  };
  EndMove line_end_move() const {
    EndMove move{0, end_size_};
    std::memcpy(&move.bytes, end_bytes_, 2);
    return move;
  }

 protected:
  // Takes `size` bytes out of the buffer, or a text too large for it.
  virtual void Drain(const char* data, size_t size) = 0;
  // Drains what the buffer holds.
  void HandOver() {
    if (next_ == buffer_.get()) return;
    const size_t size = static_cast<size_t>(next_ - buffer_.get());
    next_ = buffer_.get();  // first: a throwing Drain leaves nothing to hand over twice
    handed_ += size;
    Drain(buffer_.get(), size);
  }

 private:
  // Room past the buffer's end for the byte after a line end of one.
  static constexpr size_t kSlack = 8;

  size_t Left() const { return static_cast<size_t>(limit_ - next_); }
  // Out of line, as everything that runs only when the buffer is full.
  // Hands over the buffer up to the last unit boundary in it and moves the
  // rest to its start; the whole buffer when no boundary falls in it.
  void HandOverUnits();
  // Room() for `size` bytes that do not fit in the buffer's free space.
  void MakeRoom(size_t size);
  // Write() for a text that does not fit in the buffer's free space.
  void WriteThrough(std::string_view text);

  LineEnd end_;
  size_t end_size_;
  // The line end's bytes, put as one two-byte move: a line feed alone is
  // followed by a second, which the next write overwrites.
  char end_bytes_[2];
  std::unique_ptr<char[]> buffer_;
  char* next_;           // where the next byte goes
  char* limit_;          // the end of the buffer
  uint64_t handed_ = 0;  // bytes handed over so far: the buffer's offset in the output
};

}  // namespace vox
