// A listed file opened for reading with its first block read, so that a file
// that cannot be opened and one that cannot be read at all fail alike: both
// are reported and nothing of them (no banner, no header) is written.
#pragma once

#include <optional>
#include <string_view>

#include "file_list.h"
#include "line_reader.h"
#include "program_frame.h"
#include "scoped_fd.h"

namespace vox {

class ListedSource {
 public:
  // Reports the failure under `full_name` when there is one.
  ListedSource(RunContext& ctx, const FileNode& node, std::string_view full_name);
  ListedSource(const ListedSource&) = delete;
  ListedSource& operator=(const ListedSource&) = delete;

  bool readable() const { return reader_.has_value(); }
  LineReader& reader() { return *reader_; }
  // Closes the file now; 0 or the errno.
  int Close() { return closing_.Close(); }

 private:
  Fd fd_;
  ScopedFd closing_;
  std::optional<LineReader> reader_;
};

}  // namespace vox
