#include "write_for_translation.h"

#include "tagged_line.h"
#include "translation_file.h"

namespace vox {

bool WriteForTranslation(LineGroup& group, LineSink& out, const TranslationWriting& how) {
  const uint32_t count = group.count();
  if (count == 0) return false;
  const uint32_t target = group.IndexOfTag(how.tag);
  const bool has_target = target < count;
  if (how.only_new && count >= 2 && has_target) {
    group.Clear();
    return false;
  }

  WriteGroupHeader(out, group.first_line(), count);
  const std::string_view main_code = group.entry(has_target ? target : 0).code;
  if (how.neutral_line) WriteTaggedLine(out, 0, main_code, kNeutralTag);
  // The main line always carries the extraction tag: it is the one to translate.
  WriteTaggedLine(out, 0, main_code, how.tag);
  for (uint32_t i = 0; i < count; ++i) {
    const LineEntry& e = group.entry(i);
    if (i == target || e.tag.empty()) continue;
    WriteTaggedLine(out, 0, e.code, e.tag);
  }
  group.Clear();
  return true;
}

}  // namespace vox
