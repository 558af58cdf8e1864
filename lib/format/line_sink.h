// Buffered text output with one line end. The writers of the line format
// write here; where the bytes go when the buffer is full is the business of
// the class that derives from this one.
#pragma once

#include <cstring>
#include <memory>
#include <string_view>

#include "line_rule.h"

namespace vox {

class LineSink {
 public:
  // Bytes gathered before one hand-over: large writes cost the file system
  // much less per byte.
  static constexpr size_t kBufferSize = 256 * 1024;

  explicit LineSink(LineEnd end) : end_(end), buffer_(new char[kBufferSize]) {}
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
  void WriteLine(std::string_view text) {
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
  size_t line_end_size() const { return LineEndText(end_).size(); }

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
  std::unique_ptr<char[]> buffer_;
  size_t used_ = 0;
};

}  // namespace vox
