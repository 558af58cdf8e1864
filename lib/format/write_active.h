// Writes a line group with one language active: the switcher's and the
// applier's writer.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "always_inline.h"
#include "line_group.h"
#include "line_sink.h"
#include "tagged_line.h"
#include "text.h"

namespace vox {

// What the writing of a group saw of its lines besides what it wrote.
struct ActiveFacts {
  bool hides_text = false;  // a line's annotation hides text: nothing was written
  uint32_t hidden = 0;      // hides_text: the first such line
  bool has_tag = false;     // a line of the group is in the language
};

// Writes `group` with the line of `tag` active, the others commented out,
// and empties it. Returns the length of the longest line written (without
// its line end), 0 for an empty group: one of kLongLine or more could not
// be read back, and a caller abandons such output. A language without a line
// of its own gets a copy of the first line; in a full group that throws
// GroupOverflow.
size_t WriteActive(LineGroup& group, LineSink& out, std::string_view tag);

// Whether WriteActive puts a character in front of every line of `group`
// (written with `tag` active) rather than the "*" over a blank.
bool WriteActiveShifts(const LineGroup& group, std::string_view tag);

// The length WriteActive gives `line` of a group, its line end not counted.
inline size_t WrittenLength(const LineEntry& line, bool shifted) {
  return (shifted ? 1 : 0) + line.code.size() + kSeparator.size() + line.tag.size();
}

// How WriteActive lays out and writes a group, inline for the switcher.
namespace write_active_detail {

inline bool IsNeutral(const LineEntry& e) { return SameTag(e.tag, kNeutralTag); }

// How a group is written, found in one pass over its lines.
struct Layout {
  uint32_t active;  // the line written active; count() when the first is copied
  bool shifted;     // a character goes in front of every line
  size_t longest;   // the longest line written, its line end not counted
  size_t size;      // every byte written, line ends included
  ActiveFacts facts;
};

VOX_ALWAYS_INLINE Layout LayOut(const LineGroup& group, std::string_view tag,
                                size_t line_end_size) {
  const uint32_t count = group.count();
  uint32_t active = count;
  uint32_t hidden = count;
  // Of the lines written commented: how many, their codes and tags together,
  // the longest code and tag.
  size_t others = 0;
  size_t others_size = 0;
  size_t others_longest = 0;
  // Commenting a line out in place puts the "*" over its first character;
  // when that is not a blank it would destroy program text, so shift instead.
  bool non_blank = false;
  for (uint32_t i = 0; i < count; ++i) {
    const LineEntry& e = group.entry(i);
    if (e.hides_text && hidden == count) hidden = i;
    if (active == count && SameTag(e.tag, tag)) {
      active = i;
      continue;
    }
    if (IsNeutral(e)) continue;
    const size_t length = e.code.size() + e.tag.size();
    ++others;
    others_size += length;
    others_longest = std::max(others_longest, length);
    if (!e.code.empty() && e.code[0] != ' ') non_blank = true;
  }
  Layout layout;
  layout.facts.hides_text = hidden < count;
  layout.facts.hidden = hidden;
  layout.facts.has_tag = active < count;
  // A group of one line marked VOX() is written as it is.
  if (active == count && count == 1 && IsNeutral(group.entry(0))) active = 0;
  const bool copied = active == count;
  const LineEntry& first = group.entry(0);
  const std::string_view first_text = first.text;
  layout.shifted = non_blank || ((first_text.empty() || first_text[0] != ' ') &&
                                 (copied || count > 1 || !SameTag(first.tag, tag)));
  const LineEntry& a = group.entry(copied ? 0 : active);
  const size_t active_length = a.code.size() + (copied ? tag.size() : a.tag.size());
  const size_t fixed = (layout.shifted ? 1 : 0) + kSeparator.size();
  layout.active = active;
  layout.longest = fixed + std::max(active_length, others_longest);
  layout.size = active_length + others_size + (others + 1) * (fixed + line_end_size);
  return layout;
}

// Puts "code  && tag" and the line end at `p`, with `first` over the code's
// first character (`shift` 0) or in front of it (`shift` 1); returns the
// position after the line end. The first character of an empty code is
// overwritten by the separator. Everything it reads is passed in, loaded
// before its stores (which may alias anything). The tail is
// PutTagAndLineEnd's, spelt out here: the switcher's loop measured 0.7
// instructions a line slower with the call inlined.
VOX_ALWAYS_INLINE char* PutLine(char* p, LineSink::EndMove end, size_t shift, char first,
                                const char* code, size_t code_size, const char* tag,
                                size_t tag_size) {
  CopyLineBytes(p + shift, code, code_size);
  p[0] = first;
  p += shift + code_size;
  static_assert(kSeparator.size() == 5);
  std::memcpy(p, kSeparator.data(), 4);
  p[4] = kSeparator[4];
  p += kSeparator.size();
  // A tag of four to eight characters (the usual "VOX(cc)") in two
  // overlapping copies of four, without a call.
  if (tag_size >= 4 && tag_size <= 8) {
    CopyTwoOverlappingWords<uint32_t>(p, tag, tag_size);
  } else if (tag_size != 0) {
    std::memcpy(p, tag, tag_size);
  }
  p += tag_size;
  std::memcpy(p, &end.bytes, 2);
  return p + end.size;
}

VOX_ALWAYS_INLINE size_t WriteLaidOut(LineGroup& group, LineSink& out, std::string_view tag,
                                      const Layout& layout) {
  const uint32_t count = group.count();
  const uint32_t active = layout.active;
  // The language has no line of its own: it gets a copy of the first line,
  // written first, and every line of the group is then written commented.
  // A full group has no room for it.
  const bool copied = active == count;
  if (copied && count == LineGroup::kCapacity) throw GroupOverflow{};
  const LineEntry& a = group.entry(copied ? 0 : active);
  const std::string_view active_tag = copied ? tag : a.tag;
  const bool shifted = layout.shifted;
  if (layout.size > LineSink::kBufferSize) [[unlikely]] {
    // Too large for the buffer at once (translations may be long): line by line.
    WriteTaggedLine(out, shifted ? ' ' : 0, a.code, active_tag);
    for (uint32_t i = 0; i < count; ++i) {
      const LineEntry& e = group.entry(i);
      if (i == active || IsNeutral(e)) continue;
      const bool over = !shifted && !e.code.empty();
      WriteTaggedLine(out, shifted || over ? '*' : 0, e.code.substr(over ? 1 : 0), e.tag);
    }
    group.Clear();
    return layout.longest;
  }
  // The whole group in one piece of the buffer.
  const LineSink::EndMove end = out.line_end_move();
  const size_t shift = shifted ? 1 : 0;
  char* const start = out.Room(layout.size);
  const char a_first = shifted || a.code.empty() ? ' ' : a.code[0];
  char* p = PutLine(start, end, shift, a_first, a.code.data(), a.code.size(), active_tag.data(),
                    active_tag.size());
  for (uint32_t i = 0; i < count; ++i) {
    const LineEntry& e = group.entry(i);
    const std::string_view code = e.code;
    const std::string_view line_tag = e.tag;
    if (i == active || SameTag(line_tag, kNeutralTag)) continue;
    // The "*" is put in front of the code when shifted, else over its first character.
    p = PutLine(p, end, shift, '*', code.data(), code.size(), line_tag.data(), line_tag.size());
  }
  out.Wrote(static_cast<size_t>(p - start));
  group.Clear();
  return layout.longest;
}

}  // namespace write_active_detail

namespace write_active_detail {

// WriteActive with `facts` in one pass for the usual group, not shifted:
// the lines are written as they are looked at, in front of the bytes the
// sink has counted; false, with nothing counted, for a group that needs
// the layout first (shifted, a line of kLongLine or more, a tag longer than
// tags are read, hidden text, a full group that lacks the language).
VOX_ALWAYS_INLINE bool WriteUnshifted(LineGroup& group, LineSink& out, std::string_view tag,
                                      ActiveFacts* facts, size_t* longest) {
  const uint32_t count = group.count();
  uint32_t active = count;
  for (uint32_t i = 0; i < count; ++i) {
    if (SameTag(group.entry(i).tag, tag)) {
      active = i;
      break;
    }
  }
  facts->has_tag = active < count;
  // A group of one line marked VOX() is written as it is.
  if (active == count && count == 1 && IsNeutral(group.entry(0))) active = 0;
  const bool copied = active == count;
  if (copied && count == LineGroup::kCapacity) return false;
  const LineEntry& first = group.entry(0);
  // The first line starts with code: shifted unless it is the active one, alone.
  if ((first.text.empty() || first.text[0] != ' ') &&
      (copied || count > 1 || !SameTag(first.tag, tag)))
    return false;
  const LineEntry& a = group.entry(copied ? 0 : active);
  const std::string_view active_tag = copied ? tag : a.tag;
  // Lines read are shorter than kLongLine, tags at most kTagCapacity: room
  // for every line of the group at its longest.
  constexpr size_t kLongest = kLongLine + 1 + kSeparator.size() + kTagCapacity + 2;
  static_assert((LineGroup::kCapacity + 1) * kLongest <= LineSink::kBufferSize);
  if (a.code.size() >= kLongLine || active_tag.size() > kTagCapacity) return false;
  const LineSink::EndMove end = out.line_end_move();
  char* const start = out.Room((count + 1) * kLongest);
  const char a_first = a.code.empty() ? ' ' : a.code[0];
  char* p = PutLine(start, end, 0, a_first, a.code.data(), a.code.size(), active_tag.data(),
                    active_tag.size());
  size_t widest = a.code.size() + active_tag.size();
  bool bad = a.hides_text;
  for (uint32_t i = 0; i < count; ++i) {
    const LineEntry& e = group.entry(i);
    const std::string_view code = e.code;
    const std::string_view line_tag = e.tag;
    bad |= e.hides_text;
    if (i == active || SameTag(line_tag, kNeutralTag)) continue;
    // Putting the "*" over a first character that is not a blank would
    // destroy program text: such a group is shifted.
    if ((!code.empty() && code[0] != ' ') || code.size() >= kLongLine ||
        line_tag.size() > kTagCapacity)
      return false;
    widest = std::max(widest, code.size() + line_tag.size());
    p = PutLine(p, end, 0, '*', code.data(), code.size(), line_tag.data(), line_tag.size());
  }
  if (bad) return false;
  out.Wrote(static_cast<size_t>(p - start));
  group.Clear();
  *longest = widest + kSeparator.size();
  return true;
}

}  // namespace write_active_detail

// The same, telling in `facts` what it saw, for a group that is not empty;
// a group with a line whose annotation hides text is left as it is, unwritten.
// Inline: the switcher calls it once a group.
VOX_ALWAYS_INLINE size_t WriteActive(LineGroup& group, LineSink& out, std::string_view tag,
                                     ActiveFacts* facts) {
  using namespace write_active_detail;
  tag = tag.substr(0, kTagCapacity);
  size_t longest = 0;
  if (WriteUnshifted(group, out, tag, facts, &longest)) {
    facts->hides_text = false;
    facts->hidden = 0;
    return longest;
  }
  // Whatever the pass put into the buffer is written over.
  const Layout layout = LayOut(group, tag, out.line_end_size());
  *facts = layout.facts;
  if (facts->hides_text) return 0;
  return WriteLaidOut(group, out, tag, layout);
}

}  // namespace vox
