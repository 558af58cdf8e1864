// The switcher's line rule: which lines form a line group, and how every line
// of a source is written with one language active.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "group_walk.h"
#include "line_group.h"
#include "line_reader.h"
#include "line_sink.h"

namespace vox {

// Why Switch stopped, and where.
struct SwitchEnd {
  enum class Reason {
    kDone,             // the end of the file (or a read failure, in the reader's error())
    kTooLong,          // a line of 210 characters or more was read
    kLongOutput,       // a group would be written with a line of 210 characters or more
    kHiddenText,       // a group line holds text in or after its annotation, which it would lose
    kTranslationFile,  // the first line that is not blank is a translation file's file header
  };
  Reason reason = Reason::kDone;
  uint64_t lines = 0;         // lines read before the stop
  uint64_t line = 0;          // kLongOutput: the group's first line; kHiddenText: the line
  bool had_group = false;     // a line group was read
  bool had_language = false;  // a line group read had a line in the language
};

class LineSwitcher {
 public:
  LineSwitcher() = default;
  LineSwitcher(const LineSwitcher&) = delete;
  LineSwitcher& operator=(const LineSwitcher&) = delete;

  // Writes the lines of `in` to `out` with `tag` active in every line group;
  // every other line goes out unchanged with the output's line end. Stops at
  // the end of the file or at the first line that makes the output unusable
  // (a line too long, read or to be written; a group line whose annotation
  // hides text), or at once when the file is a translation file; the output
  // is then incomplete and must be abandoned.
  // Throws GroupOverflow when a group would exceed its capacity.
  SwitchEnd Switch(LineReader& in, LineSink& out, std::string_view tag);

 private:
  // False, with end_ naming the first such line, when an annotation of the
  // group hides text.
  bool KeepsItsText(const LineGroup& group);
  // Writes and empties the group; false, with end_ naming the reason, when
  // an annotation hides text or a line of it was too long.
  bool WriteGroup(LineSink& out, std::string_view tag);
  // Writes one item of `walk`; false, with end_ naming the reason, when the
  // output must be abandoned.
  bool Take(WalkItem item, GroupWalk& walk, LineSink& out, std::string_view tag);
  // end_ for a stop that end_.reason names.
  SwitchEnd Stopped(const GroupWalk& walk);

  LineGroup group_;
  SwitchEnd end_;
};

}  // namespace vox
