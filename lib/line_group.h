// Line groups: the versions of one statement in several languages, on
// consecutive lines, collected while a file is read and written out when the
// run of annotated lines ends.
#pragma once

#include <cstdint>
#include <string>

#include "text.h"

namespace vox {

class OutputFile;

struct LineEntry {
  bool commented = false;
  std::string text;  // the line as read
  std::string code;  // marker blanked, annotation cut off
  LanguageTag tag;   // normal form; empty when the line has none

  // Room for the longest line that reading hands out, so that filling the
  // entry line after line allocates nothing.
  void ReserveForLongestLine();
};

// Fills `entry` from a line as read. `line` may be `entry->text` itself: the
// line is then taken apart where it stands.
void MakeLineEntry(std::string_view line, LineEntry* entry);

// Thrown when a group would grow beyond its capacity. The program frame
// catches it, writes "*** OUT OF MEMORY ***" and ends the run with exit code
// 201, after the rewrite in progress has been abandoned.
struct GroupOverflow {};
inline constexpr std::string_view kOutOfMemory = "*** OUT OF MEMORY ***";
inline constexpr int kExitOverflow = 201;

class LineGroup {
 public:
  static constexpr uint32_t kCapacity = 100;

  LineGroup();  // Init

  // Appends a copy; throws GroupOverflow when the group is full.
  void Add(const LineEntry& entry, uint64_t line_number);
  // Appends `entry` by exchanging its texts with those of the free entry, so
  // that nothing is copied; `entry` is left holding that entry's old texts
  // (and their buffers). Throws GroupOverflow, `entry` untouched, when full.
  void Add(LineEntry&& entry, uint64_t line_number);
  bool FindTag(std::string_view tag) const;
  bool IsEmpty() const { return count_ == 0; }
  uint32_t count() const { return count_; }
  uint64_t first_line() const { return first_line_; }
  const LineEntry& entry(uint32_t i) const { return entries_[i]; }
  void Clear() { count_ = 0; }

  // Writes the group with the line of `tag` active, the others commented out,
  // and empties it. Returns the length of the longest line written (without
  // its line end), 0 for an empty group: one of kLongLine or more could not
  // be read back, and a caller abandons such output.
  size_t WriteActive(OutputFile& out, std::string_view tag);
  // The extractor's writer: one group of a translation file.
  void WriteForTranslation(OutputFile& out, std::string_view tag, bool add_flag, bool new_flag,
                           bool* group_written);
  // The cleaner's writer: the one line of `tag` (else the first), as its code.
  void WriteClean(OutputFile& out, std::string_view tag);

 private:
  // The first entry whose tag is `tag`, cut as tags are read; count() when none.
  uint32_t IndexOfTag(std::string_view tag) const;

  uint64_t first_line_ = 0;
  uint32_t count_ = 0;
  LineEntry entries_[kCapacity];
};

}  // namespace vox
