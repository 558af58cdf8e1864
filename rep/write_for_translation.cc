#include "write_for_translation.h"

#include <cstdint>
#include <cstring>

#include "always_inline.h"
#include "group_header.h"
#include "line_rule.h"
#include "line_sink.h"
#include "text.h"
#include "translation_file.h"

namespace vox {
namespace {

// The room a group is written into: asked of the sink once, most groups
// being shorter, and again only when a line does not fit. What is asked
// for stays below what the sink's buffer holds past its whole units of
// hand-over, so that its writes stay whole units.
constexpr size_t kAsked = LineSink::kBufferSize % LineSink::kHandOverUnit;
static_assert(kAsked >= kGroupHeaderWidth + 2);

struct Span {
  char* start;  // the room's first byte
  char* p;      // where the next byte goes
  char* stop;   // the room's end
};

Span AskRoom(LineSink& out, size_t size) {
  char* const start = out.Room(size);
  return {start, start, start + size};
}

// Out of line: a group mostly fits in the room asked first. The span goes
// by value: with its address taken it would be reloaded after every store.
__attribute__((noinline)) Span AskMoreRoom(LineSink& out, Span span, size_t size) {
  out.Wrote(static_cast<size_t>(span.p - span.start));
  return AskRoom(out, size > kAsked ? size : kAsked);
}

// Puts "code  && tag" and the line end at span.p, with room asked for
// where the span has too little.
VOX_ALWAYS_INLINE void PutLine(LineSink& out, Span& span, LineSink::EndMove end,
                               std::string_view code, std::string_view tag) {
  const size_t size = code.size() + kSeparator.size() + tag.size() + 2;
  if (size > static_cast<size_t>(span.stop - span.p)) span = AskMoreRoom(out, span, size);
  char* const p = span.p;
  CopyLineBytes(p, code.data(), code.size());
  span.p = PutTagAndLineEnd(p + code.size(), end, tag.data(), tag.size());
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

  const std::string_view main_code = group.entry(has_target ? target : 0).code;
  const LineEntry* const entries = &group.entry(0);
  const LineSink::EndMove end = end_;
  const std::string_view tag = how_.tag;
  const bool neutral = how_.neutral_line;
  Span span = AskRoom(out_, kAsked);
  span.p = headers_.Put(span.p, group.first_line(), count, end);
  if (neutral) PutLine(out_, span, end, main_code, kNeutralTag);
  // The main line always carries the extraction tag: it is the one to translate.
  PutLine(out_, span, end, main_code, tag);
  for (uint32_t i = 0; i < count; ++i) {
    const LineEntry& e = entries[i];
    if (i == target || e.tag.empty()) continue;
    PutLine(out_, span, end, e.code, e.tag);
  }
  out_.Wrote(static_cast<size_t>(span.p - span.start));
  group.Clear();
  return true;
}

}  // namespace vox
