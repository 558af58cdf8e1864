#include "clean_listing.h"

#include <utility>

#include "line_reader.h"
#include "source_line.h"

namespace vox {

CleanListing::CleanListing(OutputFile& out, std::string_view tag, LineGroup& group)
    : out_(out), tag_(tag), group_(group) {
  group_.Clear();
  entry_.ReserveForLongestLine();
}

void CleanListing::Line(std::string_view text) {
  ++line_no_;
  if (!MayHaveAnnotation(text)) {
    // No annotation: ends a group and is listed as it is, without taking it apart.
    if (!group_.IsEmpty()) group_.WriteClean(out_, tag_);
    out_.WriteLine(text);
    return;
  }
  MakeLineEntry(text, &entry_);
  if (entry_.tag.empty()) {
    group_.WriteClean(out_, tag_);
    out_.WriteLine(entry_.text);
  } else if (SameTag(entry_.tag, kNeutralTag)) {
    group_.WriteClean(out_, tag_);
    WriteCutLine(entry_.text);
  } else if (!entry_.commented) {
    // An active line starts a new group.
    group_.WriteClean(out_, tag_);
    group_.Add(std::move(entry_), line_no_);
  } else if (!group_.IsEmpty() && !group_.FindTag(entry_.tag)) {
    group_.Add(std::move(entry_), line_no_);
  } else {
    // A commented line that continues no group stays a comment.
    group_.WriteClean(out_, tag_);
    WriteCutLine(entry_.text);
  }
}

void CleanListing::Finish() { group_.WriteClean(out_, tag_); }

void CleanListing::WriteCutLine(std::string_view text) {
  size_t position = 0;
  FindAnnotation(text, &position, &found_tag_);
  // Annotated lines always have one; position is 1-based.
  if (position > 0) text = text.substr(0, position - 1);
  out_.WriteLine(TrimRight(text));
}

}  // namespace vox
