// Group headers written one after another by one writer, which changes the
// last header's text in place where it can: every header as if written on
// its own.
#include "group_header.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "memory_output.h"

namespace vox {
namespace {

using test::MemoryOutput;

std::string Expected(uint64_t first, uint64_t count, std::string_view line_end) {
  const std::string numbers = std::to_string(first) + ":" + std::to_string(count);
  return "[]" + std::string(kGroupHeaderWidth - 4 - numbers.size(), '-') + "[" + numbers + "]" +
         std::string(line_end);
}

using Headers = std::vector<std::pair<uint64_t, uint64_t>>;

void ExpectHeaders(const char* name, const Headers& headers) {
  for (const LineEnd end : {LineEnd::kCrLf, LineEnd::kLf}) {
    MemoryOutput out(end);
    GroupHeaderWriter writer;
    std::string expected;
    for (const auto& [first, count] : headers) {
      writer.Write(out, first, count);
      expected += Expected(first, count, LineEndText(end));
    }
    EXPECT_EQ(out.Contents(), expected) << name;
  }
}

TEST(GroupHeaderWriter, SequencesAcrossEveryBorderOfDigits) {
  const struct {
    const char* name;
    Headers headers;
  } cases[] = {
      {"OneDigitToTwo", {{1, 1}, {2, 1}, {8, 3}, {9, 3}, {10, 3}, {11, 3}, {19, 1}, {20, 1}}},
      {"LastTwoDigitsCarry", {{95, 2}, {99, 2}, {100, 2}, {101, 2}, {198, 1}, {199, 1}, {200, 1}}},
      {"StepsUpToAHundred", {{1000, 1}, {1099, 1}, {1100, 1}, {1199, 1}, {1299, 1}, {1300, 1}}},
      {"ManyDigits", {{9999998, 4}, {9999999, 4}, {10000000, 4}, {10000001, 4}, {10000101, 4}}},
      {"CountWidths",
       {{50, 1}, {51, 9}, {52, 10}, {53, 99}, {54, 100}, {55, 5}, {56, 12}, {57, 100}, {58, 101}}},
      {"SameOrEarlierFirstLine", {{50, 2}, {50, 2}, {40, 3}, {41, 3}, {5, 1}, {6, 1}, {0, 0}}},
      {"EndMarkerAfterGroups", {{3, 2}, {7, 1}, {0, 0}}},
      {"BeyondThirtyTwoBits", {{4294967295u, 1}, {4294967296u, 1}, {4294967300u, 100}}},
      {"LargestNumbers", {{UINT64_MAX - 1, UINT64_MAX}, {UINT64_MAX, UINT64_MAX}, {UINT64_MAX, 1}}},
  };
  for (const auto& c : cases) ExpectHeaders(c.name, c.headers);
}

// A long walk of steps of 0 to 150 lines and counts of 1 to 100, as a
// source of many groups gives them.
TEST(GroupHeaderWriter, LongWalkOfSteps) {
  Headers headers;
  uint64_t first = 1;
  uint32_t state = 12345;
  for (int i = 0; i < 5000; ++i) {
    state = state * 1103515245u + 12345u;
    first += (state >> 16) % 151;
    const uint64_t count = (state >> 8) % 7 == 0 ? 1 + (state >> 4) % 100 : 1 + (state >> 4) % 9;
    headers.emplace_back(first, count);
  }
  ExpectHeaders("LongWalk", headers);
}

}  // namespace
}  // namespace vox
