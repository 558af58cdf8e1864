// One annotated line written in one piece: an optional first character, the
// code, the separator and the tag, then the line end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "always_inline.h"
#include "line_sink.h"
#include "text.h"

namespace vox {

// The length of the line PutTaggedLine writes, its line end not counted.
inline size_t TaggedLineLength(char first, std::string_view code, std::string_view tag) {
  return (first != 0 ? 1 : 0) + code.size() + kSeparator.size() + tag.size();
}

// Puts the separator, the tag and the line end at `p` and returns the
// position after the line end. The tag is loaded before its stores (which
// may alias anything).
VOX_ALWAYS_INLINE char* PutTagAndLineEnd(char* p, LineSink::EndMove end, const char* tag,
                                         size_t tag_size) {
  // The separator "  && " as one copy of four and one byte.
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

// Puts the line at `p` (room for TaggedLineLength and the line end) and
// returns the position after its line end. `first` 0 means none.
VOX_ALWAYS_INLINE char* PutTaggedLine(char* p, const LineSink& out, char first,
                                      std::string_view code, std::string_view tag) {
  if (first != 0) *p++ = first;
  CopyLineBytes(p, code.data(), code.size());
  return PutTagAndLineEnd(p + code.size(), out.line_end_move(), tag.data(), tag.size());
}

// A tag compared with the tags of line after line: SameTag with the wanted
// tag's bytes loaded once. The tag is cut as tags are read.
class WantedTag {
 public:
  explicit WantedTag(std::string_view tag) : tag_(tag.substr(0, kTagCapacity)) {
    if (tag_.size() >= 4 && tag_.size() <= 8) {
      std::memcpy(&head_, tag_.data(), 4);
      std::memcpy(&tail_, tag_.data() + tag_.size() - 4, 4);
    }
  }
  std::string_view text() const { return tag_; }
  VOX_ALWAYS_INLINE bool Matches(std::string_view tag) const {
    const size_t size = tag.size();
    if (size != tag_.size()) return false;
    if (size >= 4 && size <= 8) {
      uint32_t head, tail;
      std::memcpy(&head, tag.data(), 4);
      std::memcpy(&tail, tag.data() + size - 4, 4);
      return ((head ^ head_) | (tail ^ tail_)) == 0;
    }
    return tag == tag_;
  }

 private:
  std::string_view tag_;
  uint32_t head_ = 0;
  uint32_t tail_ = 0;
};

// Writes the line; returns its length, its line end not counted.
VOX_ALWAYS_INLINE size_t WriteTaggedLine(LineSink& out, char first, std::string_view code,
                                         std::string_view tag) {
  const size_t length = TaggedLineLength(first, code, tag);
  const size_t size = length + out.line_end_size();
  PutTaggedLine(out.Room(size), out, first, code, tag);
  out.Wrote(size);
  return length;
}

}  // namespace vox
