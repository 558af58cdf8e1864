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
        WriteCutLine(walk.line(), walk.entry());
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

void CleanListing::WriteCutLine(std::string_view text, const LineEntry& entry) {
  // The line's code ends where the "&&" of its annotation starts or at most
  // two characters before, blanks or a blanked comment marker: the last "&&"
  // of those places is the annotation's.
  size_t cut = entry.code.size();
  for (size_t k = 2; k > 0; --k) {
    if (cut + k + 1 < text.size() && text[cut + k] == '&' && text[cut + k + 1] == '&') {
      cut += k;
      break;
    }
  }
  out_.WriteLine(TrimRight(text.substr(0, cut)));
}

}  // namespace vox
