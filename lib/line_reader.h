// Reads source lines from a file through a large buffer, exactly as the
// byte-at-a-time line rule: a CR ends a line and the byte after it is dropped;
// a line of 210 characters or more is too long. A file without any CR but with
// at least one LF is an LF file: its lines end at LF instead.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "disk.h"
#include "output_file.h"

namespace vox {

inline constexpr size_t kLongLine = 210;  // a line this long or longer is too long

enum class ReadResult {
  kLine,     // a complete line of at most 209 characters
  kTooLong,  // the first 210 characters; the rest of the line was skipped
  kEnd,      // the file was at its end; the line is unchanged
};

class LineReader {
 public:
  // Reads `fd` (not owned, not closed).
  LineReader(Disk& disk, Fd fd);
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // ReadSourceLine. When `rest` is given, the bytes of a too-long line beyond
  // the first 210 are written to it instead of being dropped (the line end not
  // included).
  ReadResult ReadSourceLine(std::string* line, OutputFile* rest = nullptr);
  // ReadSourceLine that also writes the line to `copy`, without its line end;
  // a too-long line whole, its characters beyond the first 210 included.
  ReadResult CopySourceLine(std::string* line, OutputFile& copy);

  bool AtEnd();
  // The line end this file uses: kLf for an LF file, else kCrLf.
  LineEnd line_end();
  // The first read error (errno), 0 if none. A read error ends the file.
  int error() const { return error_; }

 private:
  bool Fill();  // refills an empty buffer; false at end of file or on error
  void DecideLineEnd(size_t from);
  // Index of the first line end in buffer_[from, limit), or limit.
  size_t FindTerminator(size_t from, size_t limit);
  void ConsumeTerminator();  // at buffer_[begin_]

  Disk& disk_;
  Fd fd_;
  std::unique_ptr<char[]> buffer_;
  size_t begin_ = 0;
  size_t end_ = 0;
  uint64_t consumed_ = 0;  // file offset of buffer_[end_]
  bool eof_ = false;
  int error_ = 0;
  bool copy_head_ = false;  // CopySourceLine: the first 210 characters still go to `rest`
  enum class Mode { kUndecided, kCr, kLf } mode_ = Mode::kUndecided;
};

}  // namespace vox
