// The translation file: file headers, group headers, the end marker, and a
// reader that applies the accept, ignore and reject rules to a whole file.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "line_group.h"
#include "line_rule.h"
#include "source_line.h"

namespace vox {

class LineSink;
struct CodePage;
class Utf8Decoder;

// How the group lines of a translation file are read, as found out by the
// one who reads the file (Utf8Probe) before a byte above 7Fh is handed on.
struct TranslationText {
  const CodePage* page = nullptr;     // the sources' code page
  const Utf8Decoder* utf8 = nullptr;  // the file is UTF-8, converted by this
  bool not_utf8 = false;              // it holds bytes above 7Fh and is read as bytes
};
// A translation file's lines are read to this length at most: a UTF-8 line
// of kLongLine - 1 characters of the code page is up to three times longer.
inline constexpr size_t kLongUtf8Line = 3 * kLongLine;

inline constexpr size_t kGroupHeaderWidth = 78;
// Largest number a group header may carry; a larger one is read as
// kNumberTooLarge, which no acceptance test passes.
inline constexpr uint64_t kMaxHeaderNumber = 4294967295u;
inline constexpr uint64_t kNumberTooLarge = UINT64_MAX;
// What an editor may put before the first line of a UTF-8 file.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

void WriteFileHeader(LineSink& out, std::string_view file_name, std::string_view tag);
void WriteGroupHeader(LineSink& out, uint64_t first, uint64_t count);
bool ParseFileHeader(std::string_view line, std::string* file_name);
bool ParseGroupHeader(std::string_view line, uint64_t* first, uint64_t* count);
// Whether a file whose first line that is not blank is `line` is a
// translation file, and so no source: that line is a file header, also after
// a byte-order mark when it is the file's first line (`first_of_file`).
bool StartsTranslationFile(std::string_view line, bool first_of_file);
// One accepted group of a translation file, as the reader hands it out.
struct TranslationGroup {
  uint64_t first = 0;        // first source line, as its header states
  uint64_t count = 0;        // source lines, as its header states
  uint64_t header_line = 0;  // the header's line in the translation file
  LineGroup lines;           // its group lines, taken apart
  // The translation-file line of each of its group lines.
  std::array<uint64_t, LineGroup::kCapacity> line_numbers{};
  // Lines of the translation file that make the group unfit to apply by its
  // content, 0 when there is none: the first group line without a language
  // tag, and the first line of a language that an earlier line already has.
  uint64_t untagged_line = 0;
  uint64_t repeated_line = 0;
  // The first line of a UTF-8 file that cannot be written in the code page,
  // 0 when there is none, and the character it holds that the page lacks
  // (0 for bytes that are not UTF-8). It makes the group unfit too.
  uint64_t unconvertible_line = 0;
  char32_t unconvertible = 0;

  // Whether a line makes the group unfit to apply by its content.
  bool HasUnfitLine() const {
    return untagged_line != 0 || repeated_line != 0 || unconvertible_line != 0;
  }
};

// A group header that the reading rules reject (the end marker excepted):
// the rest of its section is ignored.
struct RejectedHeader {
  enum class Reason {
    kNotAfterPrevious,  // its first line is not beyond the previous group's last
    kBadCount,          // its count is not 1 to 100
    kTooLarge,          // a number beyond kMaxHeaderNumber
  };
  uint64_t line = 0;  // in the translation file
  uint64_t first = 0;
  uint64_t count = 0;
  Reason reason = Reason::kNotAfterPrevious;
};
std::string_view RejectionText(RejectedHeader::Reason reason);

// Where reading of a translation file starts: its beginning, or the file
// header of a section read before (to read that section again).
struct TranslationStart {
  uint64_t offset = 0;       // byte offset in the file
  uint64_t line_number = 1;  // number of the line there
};

// One pass over a translation file by the reading rules. Group lines are
// taken into the reader's own group (LineGroup::AddFreeEntry, which throws
// GroupOverflow on a 101st line). Their texts view the reader's bytes for
// the group or the entries' own storage: they stay valid until the next
// call of Next or SkipSection; a user that keeps them longer copies them.
class TranslationReader {
 public:
  enum class Item {
    kFileHeader,      // a new section: file_name(), section_start()
    kGroup,           // an accepted group has ended: group()
    kRejectedHeader,  // rejected(); the rest of the section is ignored
    kEnd,             // end of the file, or a line of 210 characters or more
  };

  // `lines` reads from `start`, lines up to kLongUtf8Line long. A byte-order
  // mark at the very beginning of the file is skipped. With `text`, group
  // lines of a UTF-8 file are converted to its code page.
  explicit TranslationReader(LineSource& lines, TranslationStart start = {},
                             const TranslationText* text = nullptr);

  // Reads on to the next item. A group ended by a file header or a rejected
  // header is returned (kGroup) before that header; at the end of the file
  // the last group comes before kEnd, which then repeats.
  Item Next();
  // Ignore everything up to the next file header, as after a rejected header;
  // empties the group.
  void SkipSection();

  const std::string& file_name() const { return file_name_; }
  // The language tag after the name in the section's file header (the
  // language the section was extracted for); empty when it has none.
  const LanguageTag& section_tag() const { return section_tag_; }
  // The file header of the section in hand, to read the section again.
  const TranslationStart& section_start() const { return section_start_; }
  TranslationGroup& group() { return group_; }
  const RejectedHeader& rejected() const { return rejected_; }
  // The number of the line of 210 or more characters that ended the reading, 0 if none.
  uint64_t too_long_line() const { return too_long_line_; }
  bool skipped_byte_order_mark() const { return skipped_byte_order_mark_; }
  // Whether any file header, and any line that is not blank, was read.
  bool saw_file_header() const { return saw_file_header_; }
  bool saw_content() const { return saw_content_; }
  // The first line read as code page bytes that is in its section's
  // language and holds what would be UTF-8; 0 if none.
  uint64_t utf8_line_read_as_bytes() const { return utf8_line_read_as_bytes_; }

 private:
  void StartSection();  // the section of pending_name_ begins
  void StartGroup(uint64_t first, uint64_t count, uint64_t header_line);
  // Whether the header is accepted; when not, rejected_ says why.
  bool Judge(uint64_t first, uint64_t count, uint64_t header_line);
  // `utf8` and `not_utf8` as text_ gives them, loaded once a call of Next;
  // `lead` the line's leading blanks.
  void AddGroupLine(std::string_view line, size_t lead, const Utf8Decoder* utf8, bool not_utf8);
  // MakeLineEntry's result for the usual group line, its texts viewing a
  // copy in group_bytes_; false, with nothing done, for any other line.
  // `*key`: its tag's TagKey.
  bool TakeUsualGroupLine(std::string_view line, size_t lead, LineEntry* entry, uint64_t* key);
  // A line of kLongLine bytes or more: whether it is too long.
  bool TooLong(std::string_view line) const;
  // The file offset of the line just read, of `size` bytes as read.
  uint64_t OffsetOfLine(size_t size);

  LineSource& lines_;
  TranslationGroup group_;
  std::string file_name_;
  std::string pending_name_;  // a file header's name, also scratch for parsing
  LanguageTag section_tag_;
  LanguageTag pending_tag_;
  TranslationStart section_start_;
  TranslationStart pending_start_;
  RejectedHeader rejected_;
  uint64_t line_number_ = 0;
  TranslationStart start_;
  uint64_t line_bytes_ = 0;  // of the lines read from start_ on, their line ends not counted
  bool at_file_start_;       // no line read yet, from the file's beginning
  // Where the reading stands.
  enum class State {
    kIgnoring,    // before the first file header, or in a section after a rejected header
    kInSection,   // in a section, outside any accepted group
    kCollecting,  // a group has been accepted and its lines are being collected
    kEnded,       // the file ended, or a line too long ended it: kEnd repeats
  } state_ = State::kIgnoring;
  // The line that ended the group just returned, which the next call handles
  // first.
  enum class EndedBy {
    kNothing,
    kFileHeader,      // a new section: pending_name_, pending_tag_, pending_start_
    kGroupHeader,     // an accepted group: pending_first_, pending_count_, pending_header_line_
    kRejectedHeader,  // rejected_
  } ended_by_ = EndedBy::kNothing;
  bool skipped_byte_order_mark_ = false;
  bool saw_file_header_ = false;
  bool saw_content_ = false;
  uint64_t pending_first_ = 0;
  uint64_t pending_count_ = 0;
  uint64_t pending_header_line_ = 0;
  uint64_t last_accepted_end_ = 0;  // last line of the section's last accepted group
  uint64_t too_long_line_ = 0;
  const TranslationText* text_;
  std::string converted_;  // a UTF-8 group line in code page bytes
  // The group's usual lines one after another, viewed by their entries:
  // room for a whole group of the longest lines and one more.
  static constexpr size_t kGroupBytes = (LineGroup::kCapacity + 1) * kLongUtf8Line;
  std::unique_ptr<char[]> group_bytes_;
  size_t group_bytes_used_ = 0;
  // The TagKey of each of the group's lines while all of them are usual
  // ones, and of the section's tag (0 when it is of another size).
  uint64_t usual_tag_keys_[LineGroup::kCapacity];
  uint32_t usual_keys_ = 0;
  uint64_t section_key_ = 0;
  uint64_t utf8_line_read_as_bytes_ = 0;
};

}  // namespace vox
