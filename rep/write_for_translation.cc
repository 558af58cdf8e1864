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

// Writes "code  && tag" and the line end, whose two bytes `end` holds (see
// TranslationWriter); only the line end's own `end_size` are counted.
VOX_ALWAYS_INLINE void WriteLine(LineSink& out, uint16_t end, size_t end_size,
                                 std::string_view code, std::string_view tag) {
  const size_t length = code.size() + kSeparator.size() + tag.size();
  char* p = out.Room(length + 2);
  CopyLineBytes(p, code.data(), code.size());
  p += code.size();
  // The separator "  && " as one copy of four and one byte.
  static_assert(kSeparator.size() == 5);
  std::memcpy(p, kSeparator.data(), 4);
  p[4] = kSeparator[4];
  p += kSeparator.size();
  // A tag of four to eight characters (the usual "VOX(cc)") in two
  // overlapping copies of four.
  const size_t tag_size = tag.size();
  if (tag_size >= 4 && tag_size <= 8) {
    std::memcpy(p, tag.data(), 4);
    std::memcpy(p + tag_size - 4, tag.data() + tag_size - 4, 4);
  } else if (tag_size != 0) {
    std::memcpy(p, tag.data(), tag_size);
  }
  std::memcpy(p + tag_size, &end, 2);
  out.Wrote(length + end_size);
}

}  // namespace

TranslationWriter::TranslationWriter(LineSink& out, const TranslationWriting& how)
    : out_(out), how_(how), end_(0), end_size_(out.line_end_size()) {
  const std::string_view end = LineEndText(out.line_end());
  const char bytes[2] = {end[0], end.size() > 1 ? end[1] : '\0'};
  std::memcpy(&end_, bytes, 2);
}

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
  if (how_.neutral_line) WriteLine(out_, end_, end_size_, main_code, kNeutralTag);
  // The main line always carries the extraction tag: it is the one to translate.
  WriteLine(out_, end_, end_size_, main_code, how_.tag);
  for (uint32_t i = 0; i < count; ++i) {
    const LineEntry& e = group.entry(i);
    if (i == target || e.tag.empty()) continue;
    WriteLine(out_, end_, end_size_, e.code, e.tag);
  }
  group.Clear();
  return true;
}

}  // namespace vox
