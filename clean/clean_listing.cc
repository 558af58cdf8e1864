#include "clean_listing.h"

#include <utility>

#include "group_rule.h"
#include "source_line.h"
#include "write_clean.h"

namespace vox {

CleanListing::CleanListing(LineSink& out, std::string_view tag, LineGroup& group)
    : out_(out), tag_(tag), group_(group) {
  group_.Clear();
}

void CleanListing::Line(std::string_view text) { Line(text, text.rfind('&')); }

void CleanListing::Line(std::string_view text, size_t last_ampersand) {
  ++line_no_;
  const size_t last_pair = LastAmpersandPair(text, last_ampersand);
  if (last_pair == std::string_view::npos) {
    // No annotation: ends a group and is listed as it is, without taking it apart.
    if (!group_.IsEmpty()) WriteClean(group_, out_, tag_);
    out_.WriteLine(text);
    return;
  }
  // Taken apart where it joins the group, if it does; it stays the staged
  // one while the group in hand is written.
  MakeLineEntry(text, last_pair, &group_.staged());
  const LineRole role = RoleInGroup(group_.staged(), group_);
  if (role != LineRole::kJoins) WriteClean(group_, out_, tag_);
  switch (role) {
    case LineRole::kPlain:
      out_.WriteLine(group_.staged().text);
      break;
    case LineRole::kNeutral:
    case LineRole::kStray:  // a commented line that continues no group stays a comment
      WriteCutLine(group_.staged().text);
      break;
    case LineRole::kStarts:
    case LineRole::kJoins:
      group_.AddStaged(line_no_);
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
