#include "write_for_translation.h"

#include <cstdint>
#include <cstring>

#include "always_inline.h"
#include "line_rule.h"
#include "line_sink.h"
#include "text.h"
#include "translation_file.h"

namespace vox {
namespace {

// Writes "code  && tag" and the line end; only the line end's own bytes
// are counted.
VOX_ALWAYS_INLINE void WriteLine(LineSink& out, LineSink::EndMove end, std::string_view code,
                                 std::string_view tag) {
  char* const p = out.Room(TaggedLineLength(0, code, tag) + 2);
  CopyLineBytes(p, code.data(), code.size());
  out.Wrote(
      static_cast<size_t>(PutTagAndLineEnd(p + code.size(), end, tag.data(), tag.size()) - p));
}

}  // namespace

TranslationWriter::TranslationWriter(LineSink& out, const TranslationWriting& how)
    : out_(out), how_(how), end_(out.line_end_move()) {}

bool TranslationWriter::Write(LineGroup& group) {
  const uint32_t count = group.count();
  if (count == 0) return false;
  // The group's line in the target language, `count` when there is none.
  uint32_t target = 0;
  while (target < count && !how_.wanted.Matches(group.entry(target).tag)) ++target;
  const bool has_target = target < count;
  if (how_.only_new && count >= 2 && has_target) {
    group.Clear();
    return false;
  }

  headers_.Write(out_, group.first_line(), count);
  const std::string_view main_code = group.entry(has_target ? target : 0).code;
  if (how_.neutral_line) WriteLine(out_, end_, main_code, kNeutralTag);
  // The main line always carries the extraction tag: it is the one to translate.
  WriteLine(out_, end_, main_code, how_.tag);
  for (uint32_t i = 0; i < count; ++i) {
    const LineEntry& e = group.entry(i);
    if (i == target || e.tag.empty()) continue;
    WriteLine(out_, end_, e.code, e.tag);
  }
  group.Clear();
  return true;
}

}  // namespace vox
