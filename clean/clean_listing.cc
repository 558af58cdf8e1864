#include "clean_listing.h"

#include "group_overflow.h"
#include "group_walk.h"
#include "source_line.h"
#include "write_clean.h"

namespace vox {

CleanListing::CleanListing(LineSink& out, std::string_view tag, LineGroup& group)
    : out_(out), tag_(tag), group_(group) {
  group_.Clear();
}

bool CleanListing::List(LineReader& in) {
  GroupWalk walk(in, group_, GroupRule::kAnnotated);
  for (;;) {
    switch (walk.Next()) {
      case WalkItem::kPlain:
        out_.WriteLine(walk.line());
        break;
      case WalkItem::kNeutral:
      case WalkItem::kStray:  // a commented line that continues no group stays a comment
        WriteCutLine(walk.line());
        break;
      case WalkItem::kGroup:
        WriteClean(group_, out_, tag_);
        break;
      case WalkItem::kOverflow:
        throw GroupOverflow{};
      case WalkItem::kTooLong:
        lines_ = walk.lines();
        return true;
      case WalkItem::kEnd:
        lines_ = walk.lines();
        return false;
    }
  }
}

void CleanListing::WriteCutLine(std::string_view text) {
  size_t position = 0;
  FindAnnotation(text, &position, &found_tag_);
  // Annotated lines always have one; position is 1-based.
  if (position > 0) text = text.substr(0, position - 1);
  out_.WriteLine(TrimRight(text));
}

}  // namespace vox
