// Which source lines form the groups of a translation file: an active line
// that holds a text string starts a group, and commented string lines in
// further languages, each language once, continue it.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "always_inline.h"
#include "group_rule.h"
#include "line_group.h"

namespace vox {

namespace string_groups_detail {

// Whether a byte of the eight in `w` is an apostrophe or a double quote: a
// byte equal to c makes (w ^ c-pattern) hold a zero byte, which the borrow
// test finds.
inline bool WordHasQuote(uint64_t w) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kHighs = 0x8080808080808080u;
  const uint64_t a = w ^ (kOnes * '\'');
  const uint64_t q = w ^ (kOnes * '"');
  return ((((a - kOnes) & ~a) | ((q - kOnes) & ~q)) & kHighs) != 0;
}

inline uint64_t Load8(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

inline uint64_t Load4(const char* p) {
  uint32_t w;
  std::memcpy(&w, p, 4);
  return w;
}

}  // namespace string_groups_detail

// The line holds an apostrophe or a double quote character anywhere, its
// comment marker and annotation included.
//
// Inline: it is asked of every line. Sixteen bytes at a time where the
// processor compares them at once, else eight; the last block overlaps the
// one before it rather than ending in a loop over single bytes, and a short
// line is read as two overlapping words. Only the line's own bytes are read.
VOX_ALWAYS_INLINE bool HasQuote(std::string_view line) {
  using string_groups_detail::Load4;
  using string_groups_detail::Load8;
  using string_groups_detail::WordHasQuote;
  const char* p = line.data();
  const size_t size = line.size();
  if (size >= 16) {
#if defined(__SSE2__)
    const __m128i apostrophes = _mm_set1_epi8('\'');
    const __m128i quotes = _mm_set1_epi8('"');
    const auto block_has_quote = [&](const char* at) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      return _mm_movemask_epi8(
                 _mm_or_si128(_mm_cmpeq_epi8(v, apostrophes), _mm_cmpeq_epi8(v, quotes))) != 0;
    };
#else
    const auto block_has_quote = [](const char* at) {
      return WordHasQuote(Load8(at)) || WordHasQuote(Load8(at + 8));
    };
#endif
    const char* const last = p + size - 16;
    for (; p < last; p += 16)
      if (block_has_quote(p)) return true;
    return block_has_quote(last);
  }
  if (size >= 8) return WordHasQuote(Load8(p)) || WordHasQuote(Load8(p + size - 8));
  // Four to seven bytes: the two overlapping fours side by side in one word.
  if (size >= 4) return WordHasQuote(Load4(p) | (Load4(p + size - 4) << 32));
  for (size_t i = 0; i < size; ++i)
    if (p[i] == '\'' || p[i] == '"') return true;
  return false;
}

enum class StringLineRole {
  kOutside,  // ends the group in hand and belongs to none
  kStarts,   // ends the group in hand and starts a new one
  kJoins,    // continues the group in hand
};

// The role of a line that holds a quote character, taken apart into `entry`,
// next to `group`, the group in hand (empty when there is none). Inline, as
// the rule it builds on: it is asked of every string line.
VOX_ALWAYS_INLINE StringLineRole RoleOfStringLine(const LineEntry& entry, const LineGroup& group) {
  switch (RoleInGroup(entry, group)) {
    case LineRole::kStarts:
      return StringLineRole::kStarts;
    case LineRole::kJoins:
      return StringLineRole::kJoins;
    case LineRole::kPlain:
      // An active string line starts a group also without an annotation.
      return entry.commented ? StringLineRole::kOutside : StringLineRole::kStarts;
    case LineRole::kNeutral:
    case LineRole::kStray:
      break;
  }
  return StringLineRole::kOutside;
}

}  // namespace vox
