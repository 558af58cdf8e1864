// Buffered text output over a Disk descriptor, with the file's line end.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "disk.h"

namespace vox {

enum class LineEnd { kCrLf, kLf };
std::string_view LineEndText(LineEnd end);

// Thrown by an OutputFile in throwing mode when a write fails.
struct OutputError {
  int error;  // errno
};

class OutputFile {
 public:
  enum class OnError {
    kRecord,  // remember the first error, drop later output (files, the console)
    kThrow,   // throw OutputError (standard output: ends the run)
  };
  // Bytes gathered before one write to the descriptor: large writes cost the
  // file system much less per byte.
  static constexpr size_t kBufferSize = 256 * 1024;

  OutputFile(Disk& disk, Fd fd, LineEnd end, OnError on_error = OnError::kRecord);
  ~OutputFile();  // flushes; does not close the descriptor
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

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
    if (used_ == kBufferSize) Flush();
    buffer_[used_++] = c;
  }
  void EndLine() {
    if (end_ == LineEnd::kCrLf)
      Write(std::string_view("\r\n", 2));
    else
      Write('\n');
  }
  void WriteLine(std::string_view text) {
    Write(text);
    EndLine();
  }
  // Writes out the buffer; returns the first error seen so far (0 if none).
  int Flush();
  int error() const { return error_; }

  Fd fd() const { return fd_; }
  LineEnd line_end() const { return end_; }
  // Moves the output to another descriptor (after flushing the buffer).
  void Retarget(Fd fd, LineEnd end, OnError on_error);

 private:
  // Write() for a text that does not fit in the buffer's free space.
  void WriteThrough(std::string_view text);
  void Drain(const char* data, size_t size);

  Disk& disk_;
  Fd fd_;
  LineEnd end_;
  OnError on_error_;
  int error_ = 0;
  std::unique_ptr<char[]> buffer_;
  size_t used_ = 0;
};

}  // namespace vox
