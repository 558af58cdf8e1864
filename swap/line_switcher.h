// The switcher's line rule: which lines form a line group, and how every line
// of a source is written with one language active.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "line_group.h"
#include "line_reader.h"

namespace vox {

class OutputFile;

class LineSwitcher {
 public:
  LineSwitcher();
  LineSwitcher(const LineSwitcher&) = delete;
  LineSwitcher& operator=(const LineSwitcher&) = delete;

  // Writes the lines of `in` to `out` with `tag` active in every line group;
  // every other line goes out unchanged with the output's line end. Stops at
  // the end of the file (kEnd) or at the first line that is too long
  // (kTooLong; the group collected so far is dropped, since the output will
  // be abandoned). `*lines` is the number of lines read before the stop.
  // Throws GroupOverflow when a group would exceed its capacity.
  ReadResult Switch(LineReader& in, OutputFile& out, std::string_view tag, uint64_t* lines);

 private:
  // Applies the line rule to `entry_`, line number `line_no`.
  void Take(OutputFile& out, std::string_view tag, uint64_t line_no);

  LineGroup group_;
  LineEntry entry_;  // the line in hand, read straight into its text
};

}  // namespace vox
