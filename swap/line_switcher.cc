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

// Inline: one item of the walk, written; false, with end_ naming the
// reason, when the output must be abandoned.
VOX_ALWAYS_INLINE bool LineSwitcher::Take(WalkItem item, GroupWalk& walk, LineSink& out,
                                          std::string_view tag) {
  switch (item) {
    case WalkItem::kPlain:
    case WalkItem::kNeutral:
    case WalkItem::kStray:
      // Copied as it is, never switched.
      out.WriteLine(walk.line());
      return true;
    case WalkItem::kGroup: {
      end_.had_group = true;
      if (walk.cut_short()) [[unlikely]] {
        // A group cut short by a line too long is not written: the output
        // of that file is abandoned.
        if (!end_.had_language) end_.had_language = group_.FindTag(tag);
        return KeepsItsText(group_);
      }
      return WriteGroup(out, tag);
    }
    case WalkItem::kOverflow:
      if (!KeepsItsText(group_)) return false;
      if (walk.entry().hides_text) {
        end_.reason = SwitchEnd::Reason::kHiddenText;
        end_.line = walk.line_number();
        return false;
      }
      throw GroupOverflow{};
    case WalkItem::kTooLong:
    case WalkItem::kEnd:
      break;
  }
  return true;
}

SwitchEnd LineSwitcher::Switch(LineReader& in, LineSink& out, std::string_view tag) {
  end_ = SwitchEnd{};
  GroupWalk walk(in, group_, GroupRule::kAnnotated);
  const auto at_end = [&](WalkItem item) {
    end_.lines = walk.lines();
    if (item == WalkItem::kTooLong) end_.reason = SwitchEnd::Reason::kTooLong;
    return end_;
  };
  // Until a line that is not blank tells whether this is a translation file;
  // the loop after it no longer looks.
  for (;;) {
    const WalkItem item = walk.Next();
    if (item == WalkItem::kEnd || item == WalkItem::kTooLong) return at_end(item);
    const bool is_group = item == WalkItem::kGroup || item == WalkItem::kOverflow;
    const std::string_view first = is_group ? group_.entry(0).text : walk.line();
    const uint64_t first_number = is_group ? group_.first_line() : walk.line_number();
    const bool content = !IsBlankLine(first);
    if (content && StartsTranslationFile(first, first_number == 1)) {
      end_.reason = SwitchEnd::Reason::kTranslationFile;
      end_.lines = first_number;
      return end_;
    }
    if (!Take(item, walk, out, tag)) return Stopped(walk);
    if (content) break;
  }
  for (;;) {
    const WalkItem item = walk.Next();
    if (item == WalkItem::kEnd || item == WalkItem::kTooLong) return at_end(item);
    if (!Take(item, walk, out, tag)) return Stopped(walk);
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
