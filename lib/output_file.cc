#include "output_file.h"

#include <cstring>

namespace vox {
std::string_view LineEndText(LineEnd end) { return end == LineEnd::kCrLf ? "\r\n" : "\n"; }

OutputFile::OutputFile(Disk& disk, Fd fd, LineEnd end, OnError on_error)
    : disk_(disk), fd_(fd), end_(end), on_error_(on_error), buffer_(new char[kBufferSize]) {}

OutputFile::~OutputFile() {
  try {
    Flush();
  } catch (...) {
    // The error is kept in error_; a destructor has nobody to tell.
  }
}

void OutputFile::WriteThrough(std::string_view text) {
  Flush();
  if (text.size() >= kBufferSize) {
    // Too large to gain anything from the buffer: straight to the file.
    Drain(text.data(), text.size());
    return;
  }
  std::memcpy(buffer_.get(), text.data(), text.size());
  used_ = text.size();
}

int OutputFile::Flush() {
  if (used_ > 0) {
    const size_t size = used_;
    used_ = 0;  // cleared first: a throwing Drain leaves nothing to write twice
    Drain(buffer_.get(), size);
  }
  return error_;
}

void OutputFile::Retarget(Fd fd, LineEnd end, OnError on_error) {
  Flush();
  fd_ = fd;
  end_ = end;
  on_error_ = on_error;
  error_ = 0;  // the new descriptor has failed nothing yet
}

void OutputFile::Drain(const char* data, size_t size) {
  if (error_ == 0) {
    error_ = disk_.Write(fd_, data, size);
    if (error_ == 0) return;
  }
  // After the first failure, output is dropped: a file with a hole in the
  // middle would be worse than one that ends early.
  if (on_error_ == OnError::kThrow) throw OutputError{error_};
}

}  // namespace vox
