// The translation file: file headers, group headers, the end marker, and a
// reader that applies the accept, ignore and reject rules to a whole file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "line_group.h"
#include "line_reader.h"

namespace vox {

class OutputFile;

inline constexpr size_t kGroupHeaderWidth = 78;
// Largest number a group header may carry; a larger one is read as
// kNumberTooLarge, which no acceptance test passes.
inline constexpr uint64_t kMaxHeaderNumber = 4294967295u;
inline constexpr uint64_t kNumberTooLarge = UINT64_MAX;

void WriteFileHeader(OutputFile& out, std::string_view file_name, std::string_view tag);
void WriteGroupHeader(OutputFile& out, uint64_t first, uint64_t count);
bool ParseFileHeader(std::string_view line, std::string* file_name);
bool ParseGroupHeader(std::string_view line, uint64_t* first, uint64_t* count);

// One pass over a translation file by the reading rules. Group lines go into
// the caller's LineGroup (LineGroup::Add, which throws GroupOverflow on a
// 101st line).
class TranslationReader {
 public:
  enum class Item {
    kFileHeader,  // a new section: file_name()
    kGroup,       // an accepted group has ended: group_first(), group_count(), lines in the group
    kEnd,         // end of the file, or a line of 210 characters or more
  };

  TranslationReader(LineReader& lines, LineGroup& group);

  // Reads on to the next item. A group ended by a file header is returned
  // (kGroup) before that header (kFileHeader); at the end of the file the
  // last group comes before kEnd, which then repeats.
  Item Next();
  // Ignore everything up to the next file header, as after a rejected header;
  // empties the group.
  void SkipSection();

  const std::string& file_name() const { return file_name_; }
  uint64_t group_first() const { return group_first_; }
  uint64_t group_count() const { return group_count_; }
  // The number of the line of 210 or more characters that ended the reading, 0 if none.
  uint64_t too_long_line() const { return too_long_line_; }

 private:
  void StartSection();  // the section of pending_name_ begins
  void StartGroup(uint64_t first, uint64_t count);
  bool Accepts(uint64_t first, uint64_t count) const;

  LineReader& lines_;
  LineGroup& group_;
  LineEntry entry_;  // the line in hand, read straight into its text
  std::string file_name_;
  std::string pending_name_;  // a file header's name, also scratch for parsing
  uint64_t line_number_ = 0;
  bool ignoring_ = true;
  bool collecting_ = false;      // a group has been accepted and is being collected
  bool pending_header_ = false;  // a file header ended the group just returned
  bool pending_group_ = false;   // an accepted header ended the group just returned
  bool ended_ = false;
  uint64_t group_first_ = 0;
  uint64_t group_count_ = 0;
  uint64_t pending_first_ = 0;
  uint64_t pending_count_ = 0;
  uint64_t last_accepted_end_ = 0;  // last line of the section's last accepted group
  uint64_t too_long_line_ = 0;
};

}  // namespace vox
