#include "line_switcher.h"

#include <utility>

#include "output_file.h"
#include "source_line.h"

namespace vox {

LineSwitcher::LineSwitcher() { entry_.ReserveForLongestLine(); }

SwitchEnd LineSwitcher::Switch(LineReader& in, OutputFile& out, std::string_view tag) {
  // Nothing is carried over from an earlier file, also not from one whose
  // reading stopped early.
  group_.Clear();
  end_ = SwitchEnd{};
  uint64_t line_no = 0;
  ReadResult result;
  while ((result = in.ReadSourceLine(&entry_.text)) == ReadResult::kLine) {
    ++line_no;
    if (!MayHaveAnnotation(entry_.text)) {
      // No annotation: ends a group and is copied, without taking it apart.
      if (!group_.IsEmpty() && !WriteGroup(out, tag)) break;
      out.WriteLine(entry_.text);
      continue;
    }
    MakeLineEntry(entry_.text, &entry_);
    if (!Take(out, tag, line_no)) break;
  }
  end_.lines = line_no;
  if (end_.reason != SwitchEnd::Reason::kDone) return end_;
  // The output of a file cut short is abandoned: its last group is not written.
  if (result == ReadResult::kTooLong) {
    end_.reason = SwitchEnd::Reason::kTooLong;
    return end_;
  }
  WriteGroup(out, tag);
  return end_;
}

bool LineSwitcher::WriteGroup(OutputFile& out, std::string_view tag) {
  const uint64_t first = group_.first_line();
  if (group_.WriteActive(out, tag) < kLongLine) return true;
  // Written, it could not be read back.
  end_.reason = SwitchEnd::Reason::kLongOutput;
  end_.line = first;
  return false;
}

namespace {

// The common case, without taking the annotation apart again: the line ends
// in "&&" or "&& " and its tag as it will be written.
bool EndsInItsAnnotation(const std::string& text, const LanguageTag& tag) {
  if (!text.ends_with(std::string_view(tag))) return false;
  const std::string_view before = std::string_view(text).substr(0, text.size() - tag.size());
  return before.ends_with("&&") || before.ends_with("&& ");
}

}  // namespace

bool LineSwitcher::AddToGroup(uint64_t line_no) {
  // Rewritten, the line would lose that text.
  if (!EndsInItsAnnotation(entry_.text, entry_.tag) && AnnotationHidesText(entry_.text)) {
    end_.reason = SwitchEnd::Reason::kHiddenText;
    end_.line = line_no;
    return false;
  }
  group_.Add(std::move(entry_), line_no);
  return true;
}

bool LineSwitcher::Take(OutputFile& out, std::string_view tag, uint64_t line_no) {
  const LanguageTag& line_tag = entry_.tag;
  if (line_tag.empty() || SameTag(line_tag, kNeutralTag)) {
    // No annotation, or language-independent: ends a group, never switched.
    if (!WriteGroup(out, tag)) return false;
    out.WriteLine(entry_.text);
    return true;
  }
  if (entry_.commented) {
    // A commented line continues a group begun by an active line, each
    // language once; otherwise it stands alone and is copied as it is.
    if (!group_.IsEmpty() && !group_.FindTag(line_tag)) return AddToGroup(line_no);
    if (!WriteGroup(out, tag)) return false;
    out.WriteLine(entry_.text);
    return true;
  }
  // An active line always begins a new group.
  if (!WriteGroup(out, tag)) return false;
  return AddToGroup(line_no);
}

}  // namespace vox
