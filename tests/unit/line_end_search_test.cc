// The line-end searches against a byte-wise reference: every limit, every
// place of the line end and of the marks, on both the 16-byte and, where the
// processor has it, the 32-byte path.
#include "line_end_search.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace vox {
namespace {

struct Found {
  size_t end;
  size_t last_mark;  // meaningful when end < limit
  bool operator==(const Found&) const = default;
};

Found Reference(const std::string& s, size_t limit) {
  Found f{limit, static_cast<size_t>(-1)};
  for (size_t i = 0; i < limit; ++i) {
    if (s[i] == '\r' || s[i] == '\n') {
      f.end = i;
      return f;
    }
    if (s[i] == '&') f.last_mark = i;
  }
  return f;
}

TEST(LineEndSearch, AgreesWithByteWiseSearch) {
  std::mt19937 random(11);
  const char alphabet[] = {'a', '&', ' ', '\r', '\n'};
  for (int round = 0; round < 3000; ++round) {
    const size_t size = random() % 300;
    const size_t end_odds = 1 + random() % 200;
    std::string s;
    for (size_t i = 0; i < size; ++i)
      s.push_back(random() % end_odds == 0 ? alphabet[3 + random() % 2] : alphabet[random() % 3]);
    const size_t limit = size == 0 ? 0 : random() % (size + 1);
    const Found want = Reference(s, limit);
    SCOPED_TRACE("round " + std::to_string(round) + " limit " + std::to_string(limit));

    EXPECT_EQ(FirstCrOrLf(s.data(), limit, s.size()), want.end);
    Found got{0, 0};
    got.end = FirstCrOrLf(s.data(), limit, s.size(), '&', &got.last_mark);
    if (want.end == limit) got.last_mark = want.last_mark;  // unspecified
    EXPECT_EQ(got, want);
#if defined(VOX_HAS_AVX2_SEARCH)
    if (__builtin_cpu_supports("avx2")) {
      got.end = FirstCrOrLfWide(s.data(), limit, s.size(), '&', &got.last_mark);
      if (want.end == limit) got.last_mark = want.last_mark;
      EXPECT_EQ(got, want);
    }
#endif
  }
}

}  // namespace
}  // namespace vox
