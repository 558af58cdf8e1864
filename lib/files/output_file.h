// Buffered text output over a Disk descriptor, with the file's line end.
#pragma once

#include "disk.h"
#include "line_sink.h"

namespace vox {

// Thrown by an OutputFile in throwing mode when a write fails.
struct OutputError {
  int error;  // errno
};

class OutputFile final : public LineSink {
 public:
  enum class OnError {
    kRecord,  // remember the first error, drop later output (files, the console)
    kThrow,   // throw OutputError (standard output: ends the run)
  };

  OutputFile(Disk& disk, Fd fd, LineEnd end, OnError on_error = OnError::kRecord)
      : LineSink(end), disk_(disk), fd_(fd), on_error_(on_error) {}
  ~OutputFile() override;  // flushes; does not close the descriptor

  // Writes out the buffer; returns the first error seen so far (0 if none).
  int Flush() {
    HandOver();
    return error_;
  }
  int error() const { return error_; }

 private:
  void Drain(const char* data, size_t size) override;

  Disk& disk_;
  Fd fd_;
  OnError on_error_;
  int error_ = 0;
};

}  // namespace vox
