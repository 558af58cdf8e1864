#include "group_header.h"

namespace vox {
namespace {

// "[]" + dashes + "[" + ":" + "]" leaves this many places for dashes and digits.
constexpr size_t kDashesAndDigits = kGroupHeaderWidth - 5;

// "[]" and dashes over the whole width: a header is this with its numbers
// written over the end.
constexpr struct DashedLine {
  char bytes[kGroupHeaderWidth];
  constexpr DashedLine() : bytes() {
    bytes[0] = '[';
    bytes[1] = ']';
    for (size_t i = 2; i < kGroupHeaderWidth; ++i) bytes[i] = '-';
  }
} kDashedLine;

using group_header_detail::kDigitPairs;

// Writes the decimal digits of `value` so that they end right before `end`;
// returns where they start.
template <typename Number>
char* PutDigitsBefore(char* end, Number value) {
  while (value >= 100) {
    end -= 2;
    std::memcpy(end, kDigitPairs.bytes + 2 * (value % 100), 2);
    value /= 100;
  }
  if (value >= 10) {
    end -= 2;
    std::memcpy(end, kDigitPairs.bytes + 2 * value, 2);
  } else {
    *--end = static_cast<char>('0' + value);
  }
  return end;
}

// The same in 32-bit steps for the numbers of every real source.
char* PutNumberBefore(char* end, uint64_t value) {
  if (value <= UINT32_MAX) return PutDigitsBefore(end, static_cast<uint32_t>(value));
  return PutDigitsBefore(end, value);
}

}  // namespace

void GroupHeaderWriter::Build(uint64_t first, uint64_t count) {
  // Two 64-bit numbers have at most 40 digits, so the dashes always fill
  // the header to its full width.
  static_assert(kDashesAndDigits >= 2 * 20 + 1);
  std::memcpy(line_, kDashedLine.bytes, kGroupHeaderWidth);
  char* p = line_ + kGroupHeaderWidth;
  *--p = ']';
  p = PutNumberBefore(p, count);
  *--p = ':';
  first_end_ = static_cast<size_t>(p - line_);
  p = PutNumberBefore(p, first);
  *--p = '[';
  first_ = first;
  count_ = count;
  last_two_ = first >= 10 ? first % 100 : 100;
}

}  // namespace vox
