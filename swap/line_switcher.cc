#include "line_switcher.h"

#include <utility>

#include "output_file.h"
#include "source_line.h"

namespace vox {

LineSwitcher::LineSwitcher() { entry_.ReserveForLongestLine(); }

ReadResult LineSwitcher::Switch(LineReader& in, OutputFile& out, std::string_view tag,
                                uint64_t* lines) {
  // Nothing is carried over from an earlier file, also not from one whose
  // reading stopped at a long line.
  group_.Clear();
  uint64_t line_no = 0;
  ReadResult result;
  while ((result = in.ReadSourceLine(&entry_.text)) == ReadResult::kLine) {
    ++line_no;
    if (!MayHaveAnnotation(entry_.text)) {
      // No annotation: ends a group and is copied, without taking it apart.
      if (!group_.IsEmpty()) group_.WriteActive(out, tag);
      out.WriteLine(entry_.text);
      continue;
    }
    MakeLineEntry(entry_.text, &entry_);
    Take(out, tag, line_no);
  }
  *lines = line_no;
  // The output of a file cut short is abandoned: its last group is not written.
  if (result == ReadResult::kTooLong) return result;
  group_.WriteActive(out, tag);
  return ReadResult::kEnd;
}

void LineSwitcher::Take(OutputFile& out, std::string_view tag, uint64_t line_no) {
  const LanguageTag& line_tag = entry_.tag;
  if (line_tag.empty() || SameTag(line_tag, kNeutralTag)) {
    // No annotation, or language-independent: ends a group, never switched.
    group_.WriteActive(out, tag);
    out.WriteLine(entry_.text);
  } else if (entry_.commented) {
    // A commented line continues a group begun by an active line, each
    // language once; otherwise it stands alone and is copied as it is.
    if (!group_.IsEmpty() && !group_.FindTag(line_tag)) {
      group_.Add(std::move(entry_), line_no);
    } else {
      group_.WriteActive(out, tag);
      out.WriteLine(entry_.text);
    }
  } else {
    // An active line always begins a new group.
    group_.WriteActive(out, tag);
    group_.Add(std::move(entry_), line_no);
  }
}

}  // namespace vox
