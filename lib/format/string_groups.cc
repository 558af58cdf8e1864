#include "string_groups.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "group_rule.h"

namespace vox {

// One pass, sixteen bytes at a time where the processor compares them at
// once, else eight: a byte equal to c makes (w ^ c-pattern) hold a zero
// byte, which the borrow test finds.
bool HasQuote(std::string_view line) {
  const char* p = line.data();
  size_t left = line.size();
#if defined(__SSE2__)
  const __m128i apostrophes = _mm_set1_epi8('\'');
  const __m128i quotes = _mm_set1_epi8('"');
  for (; left >= 16; p += 16, left -= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, apostrophes), _mm_cmpeq_epi8(v, quotes))))
      return true;
  }
#endif
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kHighs = 0x8080808080808080u;
  constexpr uint64_t kApostrophes = kOnes * '\'';
  constexpr uint64_t kQuotes = kOnes * '"';
  for (; left >= 8; p += 8, left -= 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    const uint64_t a = w ^ kApostrophes;
    const uint64_t q = w ^ kQuotes;
    if ((((a - kOnes) & ~a) | ((q - kOnes) & ~q)) & kHighs) return true;
  }
  for (; left > 0; ++p, --left)
    if (*p == '\'' || *p == '"') return true;
  return false;
}

StringLineRole RoleOfStringLine(const LineEntry& entry, const LineGroup& group) {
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
