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

// CopyLineBytes that also copies one of 4 to 15 bytes without a call, as
// two overlapping moves of eight or four: for whole lines, a tenth of which
// are that short (the code of an annotated line rarely is).
VOX_ALWAYS_INLINE void CopyLineOrShortBytes(char* to, const char* from, size_t size) {
  if (CopyMidBytes(to, from, size)) return;
  if (size >= 8 && size < 16) {
    uint64_t head, tail;
    std::memcpy(&head, from, 8);
    std::memcpy(&tail, from + size - 8, 8);
    std::memcpy(to, &head, 8);
    std::memcpy(to + size - 8, &tail, 8);
    return;
  }
  if (size >= 4 && size < 8) {
    uint32_t head, tail;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + size - 4, 4);
    std::memcpy(to, &head, 4);
    std::memcpy(to + size - 4, &tail, 4);
    return;
  }
  if (size != 0) std::memcpy(to, from, size);
}

class LineSink {
 public:
  // Bytes gathered before one hand-over: large writes cost the file system
  // much less per byte.
  static constexpr size_t kBufferSize = 256 * 1024;

  explicit LineSink(LineEnd end)
      : end_(end), end_size_(LineEndText(end).size()), buffer_(new char[kBufferSize]) {}
  virtual ~LineSink() = default;  // a derived class flushes in its own destructor
  LineSink(const LineSink&) = delete;
  LineSink& operator=(const LineSink&) = delete;

  // Inline: the writers call these several times per line; only a full
  // buffer leaves the header.
  void Write(std::string_view text) {
    if (text.size() <= kBufferSize - used_) {
      if (!text.empty()) std::memcpy(buffer_.get() + used_, text.data(), text.size());
      used_ += text.size();
      return;
    }
    WriteThrough(text);
  }
  void Write(char c) {
    if (used_ == kBufferSize) HandOver();
    buffer_[used_++] = c;
  }
  void EndLine() {
    const std::string_view bytes = LineEndText(end_);
    if (bytes.size() > kBufferSize - used_) {
      WriteThrough(bytes);
      return;
    }
    used_ = static_cast<size_t>(PutLineEnd(buffer_.get() + used_) - buffer_.get());
  }
  // A line and its line end: one test of the room left for both.
  VOX_ALWAYS_INLINE void WriteLine(std::string_view text) {
    if (text.size() + 2 <= kBufferSize - used_) {
      char* p = buffer_.get() + used_;
      CopyLineOrShortBytes(p, text.data(), text.size());
      used_ = static_cast<size_t>(PutLineEnd(p + text.size()) - buffer_.get());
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
    if (size > kBufferSize - used_) HandOver();
    return buffer_.get() + used_;
  }
  void Wrote(size_t size) { used_ += size; }
  // Puts the line end at `at` and returns the position after it.
  char* PutLineEnd(char* at) const {
    if (end_ == LineEnd::kCrLf) {
      at[0] = kCarriageReturn;
      at[1] = kLineFeed;
      return at + 2;
    }
    at[0] = kLineFeed;
    return at + 1;
  }
  size_t line_end_size() const { return end_size_; }

 protected:
  // Takes `size` bytes out of the buffer, or a text too large for it.
  virtual void Drain(const char* data, size_t size) = 0;
  // Drains what the buffer holds.
  void HandOver() {
    if (used_ == 0) return;
    const size_t size = used_;
    used_ = 0;  // cleared first: a throwing Drain leaves nothing to hand over twice
    Drain(buffer_.get(), size);
  }

 private:
  // Write() for a text that does not fit in the buffer's free space.
  void WriteThrough(std::string_view text) {
    HandOver();
    if (text.size() >= kBufferSize) {
      // Too large to gain anything from the buffer: handed over as it is.
      Drain(text.data(), text.size());
      return;
    }
    std::memcpy(buffer_.get(), text.data(), text.size());
    used_ = text.size();
  }

  LineEnd end_;
  size_t end_size_;
  std::unique_ptr<char[]> buffer_;
  size_t used_ = 0;
};

}  // namespace vox
