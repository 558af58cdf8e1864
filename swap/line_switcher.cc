#include "line_switcher.h"

#include "group_walk.h"
#include "source_line.h"
#include "translation_file.h"
#include "write_active.h"

namespace vox {

// Inline: called once a group, from the loop below.
VOX_ALWAYS_INLINE bool LineSwitcher::WriteGroup(LineSink& out, std::string_view tag) {
  const uint64_t first = group_.first_line();
  ActiveFacts facts;
  const size_t longest = WriteActive(group_, out, tag, &facts);
  end_.had_language |= facts.has_tag;
  if (facts.hides_text) {
    end_.reason = SwitchEnd::Reason::kHiddenText;
    end_.line = first + facts.hidden;
    return false;
  }
  if (longest < kLongLine) return true;
  // Written, it could not be read back.
  end_.reason = SwitchEnd::Reason::kLongOutput;
  end_.line = first;
  return false;
}

SwitchEnd LineSwitcher::Switch(LineReader& in, LineSink& out, std::string_view tag) {
  end_ = SwitchEnd{};
  GroupWalk walk(in, group_, GroupRule::kAnnotated);
  // Until a line that is not blank tells whether this is a translation file.
  bool before_content = true;
  for (;;) {
    const WalkItem item = walk.Next();
    if (item == WalkItem::kEnd || item == WalkItem::kTooLong) {
      end_.lines = walk.lines();
      if (item == WalkItem::kTooLong) end_.reason = SwitchEnd::Reason::kTooLong;
      return end_;
    }
    if (before_content) [[unlikely]] {
      const bool is_group = item == WalkItem::kGroup || item == WalkItem::kOverflow;
      const std::string_view first = is_group ? group_.entry(0).text : walk.line();
      const uint64_t first_number = is_group ? group_.first_line() : walk.line_number();
      if (!IsBlankLine(first)) {
        before_content = false;
        if (StartsTranslationFile(first, first_number == 1)) {
          end_.reason = SwitchEnd::Reason::kTranslationFile;
          end_.lines = first_number;
          return end_;
        }
      }
    }
    switch (item) {
      case WalkItem::kPlain:
      case WalkItem::kNeutral:
      case WalkItem::kStray:
        // Copied as it is, never switched.
        out.WriteLine(walk.line());
        break;
      case WalkItem::kGroup: {
        end_.had_group = true;
        if (walk.cut_short()) [[unlikely]] {
          // A group cut short by a line too long is not written: the output
          // of that file is abandoned.
          if (!end_.had_language) end_.had_language = group_.FindTag(tag);
          if (!KeepsItsText(group_)) return Stopped(walk);
          break;
        }
        if (!WriteGroup(out, tag)) return Stopped(walk);
        break;
      }
      case WalkItem::kOverflow:
        if (!KeepsItsText(group_)) return Stopped(walk);
        if (walk.entry().hides_text) {
          end_.reason = SwitchEnd::Reason::kHiddenText;
          end_.line = walk.line_number();
          return Stopped(walk);
        }
        throw GroupOverflow{};
      case WalkItem::kTooLong:
      case WalkItem::kEnd:
        break;
    }
  }
}

SwitchEnd LineSwitcher::Stopped(const GroupWalk& walk) {
  // A stop at a line names that line; the lines read ahead do not count.
  end_.lines = end_.reason == SwitchEnd::Reason::kHiddenText ? end_.line : walk.lines();
  return end_;
}

bool LineSwitcher::KeepsItsText(const LineGroup& group) {
  for (uint32_t i = 0; i < group.count(); ++i) {
    // Rewritten, the line would lose that text.
    if (group.entry(i).hides_text) {
      end_.reason = SwitchEnd::Reason::kHiddenText;
      end_.line = group.first_line() + i;
      return false;
    }
  }
  return true;
}

}  // namespace vox
