#include "line_switcher.h"

#include <utility>

#include "group_rule.h"
#include "source_line.h"
#include "translation_file.h"
#include "write_active.h"

namespace vox {

SwitchEnd LineSwitcher::Switch(LineReader& in, LineSink& out, std::string_view tag) {
  // Nothing is carried over from an earlier file, also not from one whose
  // reading stopped early.
  group_.Clear();
  end_ = SwitchEnd{};
  uint64_t line_no = 0;
  ReadResult result;
  std::string_view line;
  size_t last_ampersand = 0;
  // Until a line that is not blank tells whether this is a translation file.
  bool before_content = true;
  while ((result = in.ReadLine(&line, '&', &last_ampersand)) == ReadResult::kLine) {
    ++line_no;
    if (before_content && !IsBlankLine(line)) [[unlikely]] {
      before_content = false;
      if (StartsTranslationFile(line, line_no == 1)) {
        end_.reason = SwitchEnd::Reason::kTranslationFile;
        break;
      }
    }
    const size_t last_pair = LastAmpersandPair(line, last_ampersand);
    if (last_pair == std::string_view::npos) {
      // No annotation: ends a group and is copied, without taking it apart.
      if (!group_.IsEmpty() && !WriteGroup(out, tag)) break;
      out.WriteLine(line);
      continue;
    }
    // Taken apart where it joins the group, if it does.
    MakeLineEntry(line, last_pair, &group_.staged());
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

bool LineSwitcher::WriteGroup(LineSink& out, std::string_view tag) {
  const uint64_t first = group_.first_line();
  if (WriteActive(group_, out, tag) < kLongLine) return true;
  // Written, it could not be read back.
  end_.reason = SwitchEnd::Reason::kLongOutput;
  end_.line = first;
  return false;
}

bool LineSwitcher::AddToGroup(uint64_t line_no) {
  // Rewritten, the line would lose that text.
  if (group_.staged().hides_text) {
    end_.reason = SwitchEnd::Reason::kHiddenText;
    end_.line = line_no;
    return false;
  }
  group_.AddStaged(line_no);
  return true;
}

bool LineSwitcher::Take(LineSink& out, std::string_view tag, uint64_t line_no) {
  // The staged line stays the staged one while the group in hand is written.
  switch (RoleInGroup(group_.staged(), group_)) {
    case LineRole::kJoins:
      return AddToGroup(line_no);
    case LineRole::kStarts:
      if (!WriteGroup(out, tag)) return false;
      return AddToGroup(line_no);
    case LineRole::kPlain:
    case LineRole::kNeutral:
    case LineRole::kStray:
      // Ends the group in hand and is copied as it is, never switched.
      if (!WriteGroup(out, tag)) return false;
      out.WriteLine(group_.staged().text);
      return true;
  }
  return true;
}

}  // namespace vox
