// Buffered text output over a Disk descriptor, or a destination of the
// program's own, with the file's line end.
#pragma once

#include <memory>
#include <string>

#include "code_page.h"
#include "disk.h"
#include "line_sink.h"
#include "utf8.h"

namespace vox {

// Thrown by an OutputFile in throwing mode when a write fails.
struct OutputError {
  int error;  // errno
};

// Where an OutputFile's bytes go when they go to no descriptor: Write takes
// all `size` bytes and returns 0 or the reason of a failure.
class ByteDestination {
 public:
  virtual int Write(const char* data, size_t size) = 0;

 protected:
  ~ByteDestination() = default;
};

class OutputFile final : public LineSink {
 public:
  enum class OnError {
    kRecord,  // remember the first error, drop later output (files, the console)
    kThrow,   // throw OutputError (standard output: ends the run)
  };

  OutputFile(Disk& disk, Fd fd, LineEnd end, OnError on_error = OnError::kRecord)
      : LineSink(end), descriptor_(disk, fd), destination_(descriptor_), on_error_(on_error) {}
  OutputFile(ByteDestination& destination, LineEnd end, OnError on_error = OnError::kRecord)
      : LineSink(end), descriptor_(), destination_(destination), on_error_(on_error) {}
  ~OutputFile() override;  // flushes; does not close the descriptor

  // Writes out the buffer; returns the first error seen so far (0 if none).
  int Flush() {
    HandOver();
    if (!converted_.empty()) WriteConverted();
    return error_;
  }
  int error() const { return error_; }

  // From here on, text is written in UTF-8, converted from `page`; what was
  // written before is handed over first as it is.
  void ConvertToUtf8(const CodePage& page);
  void WriteBytes(std::string_view bytes) override;
  // Bytes written as U+FFFD so far: `page` defines no character for them.
  size_t undefined_bytes() const { return undefined_bytes_; }
  // Counts such bytes of text that its writer converted itself (a PO file).
  void CountUndefinedBytes(size_t count) { undefined_bytes_ += count; }

 private:
  void Drain(const char* data, size_t size) override;
  void WriteOut(const char* data, size_t size);
  void WriteConverted();

  // The descriptor written through the Disk, when there is one.
  class Descriptor final : public ByteDestination {
   public:
    Descriptor() = default;
    Descriptor(Disk& disk, Fd fd) : disk_(&disk), fd_(fd) {}
    int Write(const char* data, size_t size) override { return disk_->Write(fd_, data, size); }

   private:
    Disk* disk_ = nullptr;
    Fd fd_ = -1;
  };

  Descriptor descriptor_;
  ByteDestination& destination_;
  OnError on_error_;
  int error_ = 0;
  std::unique_ptr<Utf8Encoder> utf8_;
  std::string converted_;  // converted text and bytes not written out yet
  size_t undefined_bytes_ = 0;
};

}  // namespace vox
