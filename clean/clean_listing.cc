#include "clean_listing.h"

#include <utility>

#include "group_rule.h"
#include "source_line.h"
#include "write_clean.h"

namespace vox {

CleanListing::CleanListing(LineSink& out, std::string_view tag, LineGroup& group)
    : out_(out), tag_(tag), group_(group) {
  group_.Clear();
  entry_.ReserveForLongestLine();
}

void CleanListing::Line(std::string_view text) {
  ++line_no_;
  const size_t last_pair = LastAmpersandPair(text);
  if (last_pair == std::string_view::npos) {
    // No annotation: ends a group and is listed as it is, without taking it apart.
    if (!group_.IsEmpty()) WriteClean(group_, out_, tag_);
    out_.WriteLine(text);
    return;
  }
  MakeLineEntry(text, last_pair, &entry_);
  const LineRole role = RoleInGroup(entry_, group_);
  if (role != LineRole::kJoins) WriteClean(group_, out_, tag_);
  switch (role) {
    case LineRole::kPlain:
      out_.WriteLine(entry_.text);
      break;
    case LineRole::kNeutral:
    case LineRole::kStray:  // a commented line that continues no group stays a comment
      WriteCutLine(entry_.text);
      break;
    case LineRole::kStarts:
    case LineRole::kJoins:
      group_.Add(std::move(entry_), line_no_);
      break;
  }
}

void CleanListing::Finish() { WriteClean(group_, out_, tag_); }

void CleanListing::WriteCutLine(std::string_view text) {
  size_t position = 0;
  FindAnnotation(text, &position, &found_tag_);
  // Annotated lines always have one; position is 1-based.
  if (position > 0) text = text.substr(0, position - 1);
  out_.WriteLine(TrimRight(text));
}

}  // namespace vox
