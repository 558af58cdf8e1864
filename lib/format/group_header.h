// The group headers of a translation file: "[]", dashes, and "[first:count]"
// ending at the header's full width.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "always_inline.h"
#include "line_sink.h"
#include "translation_file.h"

namespace vox {

namespace group_header_detail {

// "00" to "99", for two digits at a time.
inline constexpr struct DigitPairs {
  char bytes[200];
  constexpr DigitPairs() : bytes() {
    for (size_t i = 0; i < 100; ++i) {
      bytes[2 * i] = static_cast<char>('0' + i / 10);
      bytes[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
  }
} kDigitPairs;

}  // namespace group_header_detail

// Writes headers one after another and keeps the last one's text: the next
// group mostly starts a few lines further on and has a count of as many
// digits, so its header is mostly that text with its last two digits of
// each number changed, not written out anew.
class GroupHeaderWriter {
 public:
  VOX_ALWAYS_INLINE void Write(LineSink& out, uint64_t first, uint64_t count) {
    const size_t size = kGroupHeaderWidth + out.line_end_size();
    char* const at = out.Room(size);
    out.Wrote(static_cast<size_t>(Put(at, first, count, out.line_end_move()) - at));
  }
  // The same at `at`, which has room for the header and its line end (and
  // the byte after a line end of one); returns the position after it.
  VOX_ALWAYS_INLINE char* Put(char* at, uint64_t first, uint64_t count, LineSink::EndMove end) {
    if (!Change(first, count)) Build(first, count);
    std::memcpy(at, line_, kGroupHeaderWidth);
    std::memcpy(at + kGroupHeaderWidth, &end.bytes, 2);
    return at + kGroupHeaderWidth + end.size;
  }

 private:
  // Brings the kept text to `first` and `count` in place where only the
  // last two digits of each number change; false when more does (or nothing
  // is kept), and the text is to be built.
  VOX_ALWAYS_INLINE bool Change(uint64_t first, uint64_t count) {
    using group_header_detail::kDigitPairs;
    // The first line's last two digits, which must not carry into a third.
    if (first < first_ || first - first_ >= 100) return false;
    const uint64_t last_two = last_two_ + (first - first_);
    if (last_two >= 100) return false;
    if (count != count_) {
      // A count of one or two digits, as many as the last one's.
      if (count >= 100 || count_ >= 100 || (count < 10) != (count_ < 10)) return false;
      char* const end = line_ + kGroupHeaderWidth - 1;  // the closing "]"
      if (count < 10) {
        end[-1] = static_cast<char>('0' + count);
      } else {
        std::memcpy(end - 2, kDigitPairs.bytes + 2 * count, 2);
      }
      count_ = count;
    }
    std::memcpy(line_ + first_end_ - 2, kDigitPairs.bytes + 2 * last_two, 2);
    first_ = first;
    last_two_ = last_two;
    return true;
  }
  // The whole text anew.
  void Build(uint64_t first, uint64_t count);

  char line_[kGroupHeaderWidth];
  // The numbers in line_, and first_ % 100 where first_ has two digits or
  // more: 100 while line_ holds nothing yet or a first line of one digit,
  // which makes every change fail.
  uint64_t first_ = 0;
  uint64_t count_ = 0;
  uint64_t last_two_ = 100;
  size_t first_end_ = 0;  // where the first line's digits end in line_
};

}  // namespace vox
