// A walk through a source, line by line: lines are copied into the rewrite
// (or only passed over), and the group of string lines that starts at a line
// can be taken out whole. Lines are numbered from 1.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "line_group.h"
#include "line_reader.h"

namespace vox {

class OutputFile;

class SourceCursor {
 public:
  // Copies into `out`; with none, lines are only passed over.
  SourceCursor(LineReader& in, OutputFile* out);
  SourceCursor(const SourceCursor&) = delete;
  SourceCursor& operator=(const SourceCursor&) = delete;

  // The number of the next line not yet dealt with.
  uint64_t next_line() const { return next_line_; }

  // Copies lines until `line` is the next one. False when the source ends
  // before, or that line has been dealt with already.
  bool CopyUpTo(uint64_t line);
  // Passes over the next line; false at the end of the source.
  bool SkipLine();
  // Reads the group that starts at the next line into `group` and deals with
  // its lines. False, with nothing dealt with, when no group starts there.
  // `like` are lines already taken apart that the group's lines are likely
  // to be, in order (a translation group's): a line equal to the next of
  // them, or differing from it only by a "*" over a blank before its code,
  // is taken apart as that one was, without being looked at again: the
  // group's entries then view the parts of `like`, which must outlive the
  // group's use, and the text of a line that differs by its marker views
  // the reader's buffer, valid until the cursor reads on.
  // `spare`, when given, is one more line that a line of the group may be
  // (at any place): taken apart as it was, it does not count as offered.
  bool ReadGroup(LineGroup* group, std::span<const LineEntry> like,
                 const LineEntry* spare = nullptr);
  // ReadGroup with no lines offered.
  bool ReadGroup(LineGroup* group);
  // How many lines of the group that ReadGroup read last were taken apart
  // as lines offered to it.
  uint32_t lines_as_offered() const { return lines_as_offered_; }
  // Whether the annotation of a line of that group hides text.
  bool hides_text() const { return hides_text_; }
  // Deals with the next `count` lines without copying them; they are taken
  // apart into `group` (as far as it holds them).
  void DropLines(uint64_t count, LineGroup* group);
  // Copies the rest of the source.
  void CopyRest();

  // A line read ahead was too long to keep whole, so it cannot be copied
  // exactly: the output of this walk must not be used.
  bool lost_line() const { return lost_line_; }

 private:
  // Reads the next line into pending_line_ unless it is there; false at the end.
  bool ReadAhead();
  void CopyOne();  // the next line, which exists
  // Takes pending_line_ apart into `entry`, as the first of `*like` when it
  // can (which is then dropped from `*like`), else as `spare` when it can.
  void SplitPending(size_t last_pair, std::span<const LineEntry>* like, const LineEntry* spare,
                    LineEntry* entry);
  // Makes `entry` pending_line_ taken apart as `like` (TakesApartAs gave
  // `commented`): views of its parts, the text copied (to kept_) only when
  // the marker differs.
  void TakePendingAs(const LineEntry& like, bool commented, LineEntry* entry);
  // pending_line_ as the group's entries keep it: a view of the reader's
  // buffer, which holds the group's lines, else a copy in kept_, valid until
  // the next ReadGroup (in `entry`'s storage when kept_ is full).
  std::string_view KeepPending(LineEntry* entry);
  // ReadGroupOf after the group's first line is read.
  template <bool kOffered>
  bool ReadHeldGroup(LineGroup* group, std::span<const LineEntry> like, const LineEntry* spare);
  // ReadGroup, with lines offered (kOffered) or none.
  template <bool kOffered>
  bool ReadGroupOf(LineGroup* group, std::span<const LineEntry> like, const LineEntry* spare);
  // ReadAhead within a group, whose views follow the held bytes when the
  // reader moved them.
  bool ReadAheadInGroup(LineGroup* group);

  LineReader& in_;
  OutputFile* out_;
  std::string_view pending_line_;  // the next line, when read ahead
  LineEntry pending_;              // a line taken apart by DropLines
  bool has_pending_ = false;
  bool pending_too_long_ = false;
  bool lost_line_ = false;
  uint64_t next_line_ = 1;
  uint32_t lines_as_offered_ = 0;
  bool hides_text_ = false;
  // The reader's moves() that the views of the group in hand follow (it
  // moves bytes only for a hold).
  uint64_t moves_ = 0;
  std::string scratch_;
  // The texts of the lines of the group in hand that TakePendingAs copied
  // (read the long way).
  std::unique_ptr<char[]> kept_;
  size_t kept_size_ = 0;
};

}  // namespace vox
