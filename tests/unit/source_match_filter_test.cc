// The filter that tells placing which groups the rest of a source cannot
// hold: its "no" must be certain (a wrong one would make a group stand
// nowhere that stands somewhere), its "yes" mostly right.
#include "source_match_filter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "group_keys.h"

namespace vox {
namespace {

GroupKeys KeysOf(const std::vector<KeyLine>& lines) {
  GroupKeys keys;
  keys.lines = lines;
  keys.entries.assign(lines.size(), 0);
  return keys;
}

TEST(SourceMatchFilter, EveryLineAndEveryPartOfAGroupAddedMayMatch) {
  std::mt19937_64 random(20261226);
  SourceMatchFilter filter(1 << 20);
  std::vector<std::vector<KeyLine>> groups;
  for (int g = 0; g < 20000; ++g) {
    std::vector<KeyLine> lines;
    // An untagged line among them counts for nothing.
    if (g % 7 == 0) lines.push_back({LanguageIds::kNone, random()});
    for (uint32_t l = 0, n = 1 + static_cast<uint32_t>(random() % 5); l < n; ++l)
      lines.push_back({1 + l, random()});
    filter.Add(lines);
    groups.push_back(lines);
  }
  for (const std::vector<KeyLine>& lines : groups) {
    std::vector<KeyLine> tagged;
    for (const KeyLine& line : lines)
      if (line.language != LanguageIds::kNone) tagged.push_back(line);
    // Every part of the group, in any order, as a translation compares it.
    for (uint32_t mask = 1; mask < (1u << tagged.size()); ++mask) {
      std::vector<KeyLine> part;
      for (size_t i = 0; i < tagged.size(); ++i)
        if ((mask >> i & 1) != 0) part.insert(part.begin(), tagged[i]);
      ASSERT_TRUE(filter.MayMatch(KeysOf(part)));
      ASSERT_TRUE(filter.MayShare(KeysOf(part)));
    }
  }
}

TEST(SourceMatchFilter, LinesOfDifferentGroupsTogetherMostlyMatchNone) {
  std::mt19937_64 random(7);
  SourceMatchFilter filter(1 << 22);
  std::vector<KeyLine> firsts;
  for (int g = 0; g < 30000; ++g) {
    const std::vector<KeyLine> lines = {{1, random()}, {2, random()}};
    filter.Add(lines);
    firsts.push_back(lines[0]);
  }
  int wrong = 0;
  for (size_t i = 1; i < firsts.size(); ++i) {
    // Each line stands in the source, never both in one group.
    const KeyLine other{2, firsts[i - 1].code};
    if (filter.MayMatch(KeysOf({firsts[i], other}))) ++wrong;
  }
  EXPECT_LT(wrong, static_cast<int>(firsts.size()) / 10);
}

TEST(SourceMatchFilter, NothingAddedNothingMatches) {
  const SourceMatchFilter filter(1000);
  EXPECT_FALSE(filter.MayMatch(KeysOf({{1, 42}})));
  EXPECT_FALSE(filter.MayShare(KeysOf({{1, 42}, {2, 43}})));
  // A group with nothing to compare matches none away from its place.
  SourceMatchFilter full(1000);
  full.Add({{1, 42}});
  EXPECT_FALSE(full.MayMatch(KeysOf({})));
}

}  // namespace
}  // namespace vox
