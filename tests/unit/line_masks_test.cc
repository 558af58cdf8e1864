// The masks of 64-byte blocks: every line end and every mark, bit i for byte
// i, checked against a look at each byte; the line ends alone as with a mark.
#include "line_masks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace vox {
namespace {

LineMasks ByteWise(const char* p, char mark) {
  LineMasks m;
  for (int i = 0; i < 64; ++i) {
    const uint64_t bit = uint64_t{1} << i;
    if (p[i] == '\r' || p[i] == '\n') m.ends |= bit;
    if (p[i] == mark) m.marks |= bit;
  }
  return m;
}

TEST(LineMasks, EveryBlockAsByteWise) {
  // Bytes that share the low four bits of CR or LF among them.
  const char alphabet[] = {'a',    '&',    '\r', '\n', '\0', '\xFF', '\x8D',
                           '\x8A', '\x1A', '-',  ':',  'z',  '\x0F'};
  std::mt19937 random(5);
  for (int round = 0; round < 50; ++round) {
    const size_t blocks = 1 + random() % 9;
    std::string bytes(64 * blocks, ' ');
    for (char& c : bytes) c = alphabet[random() % sizeof alphabet];
    std::vector<LineMasks> masks(blocks), ends(blocks, LineMasks{~uint64_t{0}, ~uint64_t{0}});
    ComputeLineMasks(bytes.data(), blocks, 0, '&', masks.data());
    ComputeLineEnds(bytes.data(), blocks, 0, ends.data());
    for (size_t b = 0; b < blocks; ++b) {
      SCOPED_TRACE(::testing::Message() << "round " << round << " block " << b);
      const LineMasks expected = ByteWise(bytes.data() + 64 * b, '&');
      EXPECT_EQ(masks[b].ends, expected.ends);
      EXPECT_EQ(masks[b].marks, expected.marks);
      const LineMasks one = ComputeLineMasks(bytes.data() + 64 * b, '&');
      EXPECT_EQ(one.ends, expected.ends);
      EXPECT_EQ(one.marks, expected.marks);
      EXPECT_EQ(ends[b].ends, expected.ends);
      EXPECT_EQ(ends[b].marks, 0u);
    }
  }
}

// A true answer says that the first `checked` blocks hold no NUL: never
// when one of them does, wherever it stands; the blocks after them do not count.
TEST(LineMasks, NoNulOnlyWhenTheCheckedBlocksHoldNone) {
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    const size_t blocks = 1 + random() % 5;
    std::string bytes(64 * blocks, 'a');
    const size_t checked = random() % (blocks + 1);
    const bool with_nul = random() % 2 == 0;
    size_t at = 0;
    if (with_nul) {
      at = random() % bytes.size();
      bytes[at] = '\0';
    }
    SCOPED_TRACE(::testing::Message() << "round " << round << " blocks " << blocks << " checked "
                                      << checked << " NUL " << with_nul << " at " << at);
    const bool nul_checked = with_nul && at < 64 * checked;
    std::vector<LineMasks> masks(blocks), ends(blocks);
    const bool no_nul = ComputeLineMasks(bytes.data(), blocks, checked, '&', masks.data());
    const bool no_nul_ends = ComputeLineEnds(bytes.data(), blocks, checked, ends.data());
    if (nul_checked) {
      EXPECT_FALSE(no_nul);
      EXPECT_FALSE(no_nul_ends);
    }
#if defined(VOX_HAS_AVX2_MASKS)
    // The wide masks look on the way.
    if (line_masks_detail::kWideMasks && !nul_checked) {
      EXPECT_TRUE(no_nul);
      EXPECT_TRUE(no_nul_ends);
    }
#endif
    for (size_t b = 0; b < blocks; ++b) {
      const LineMasks expected = ByteWise(bytes.data() + 64 * b, '&');
      EXPECT_EQ(masks[b].ends, expected.ends);
      EXPECT_EQ(masks[b].marks, expected.marks);
      EXPECT_EQ(ends[b].ends, expected.ends);
    }
  }
}

}  // namespace
}  // namespace vox
