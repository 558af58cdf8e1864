#include "line_group.h"
#include "output_file.h"
#include "translation_file.h"

namespace vox {

void LineGroup::WriteForTranslation(OutputFile& out, std::string_view tag, bool add_flag,
                                    bool new_flag, bool* group_written) {
  if (count_ == 0) return;
  const uint32_t target = IndexOfTag(tag);
  const bool has_target = target < count_;
  // With /NEW a group that already has its target line is left out; a single
  // line is always written.
  if (new_flag && count_ >= 2 && has_target) {
    count_ = 0;
    return;
  }

  *group_written = true;
  WriteGroupHeader(out, first_line_, count_);
  const std::string& main_code = entries_[has_target ? target : 0].code;
  if (add_flag) {
    out.Write(main_code);
    out.Write(kSeparator);
    out.Write(kNeutralTag);
    out.EndLine();
  }
  // The main line always carries the extraction tag: it is the one to translate.
  out.Write(main_code);
  out.Write(kSeparator);
  out.Write(tag);
  out.EndLine();
  for (uint32_t i = 0; i < count_; ++i) {
    const LineEntry& e = entries_[i];
    if (i == target || e.tag.empty()) continue;
    out.Write(e.code);
    out.Write(kSeparator);
    out.Write(e.tag);
    out.EndLine();
  }
  count_ = 0;
}

}  // namespace vox
