#include "string_groups.h"

#include <cstdint>
#include <cstring>

#include "group_rule.h"

namespace vox {

// One pass, eight bytes at a time: a byte equal to c makes (w ^ c-pattern)
// hold a zero byte, which the borrow test finds.
bool HasQuote(std::string_view line) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kHighs = 0x8080808080808080u;
  constexpr uint64_t kApostrophes = kOnes * '\'';
  constexpr uint64_t kQuotes = kOnes * '"';
  const char* p = line.data();
  size_t left = line.size();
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
