#include "rewritten_sources.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>

namespace vox {
namespace {

FileStatus Status(uint64_t volume, uint64_t index, uint64_t size, int64_t mtime_ns) {
  FileStatus status;
  status.is_regular = true;
  status.id = {volume, index};
  status.size = size;
  status.mtime_ns = mtime_ns;
  return status;
}

TEST(RewrittenSourcesTest, KnowsThePreviousFileByStateAndTheNewOneByIdentity) {
  RewrittenSources rewritten;
  rewritten.Add(Status(1, 10, 100, 5000), Status(1, 11, 120, 6000));
  // Sources on other volumes, their indexes the same as those above.
  rewritten.Add(Status(3, 11, 50, 70), Status(3, 10, 60, 80));
  rewritten.Add(Status(4, 30, 1, 2), Status(5, 31, 3, 4));
  const struct {
    FileStatus status;
    bool contained;
  } cases[] = {
      {Status(1, 10, 100, 5000), true},   // the previous file, as it was
      {Status(1, 10, 101, 5000), false},  // its inode, now another file's
      {Status(1, 10, 100, 5001), false}, {Status(2, 10, 100, 5000), false},  // another volume
      {Status(1, 11, 120, 6000), true},                                      // the new file
      {Status(1, 11, 999, 7000), true},  // the new file, its time changed on closing
      {Status(2, 11, 120, 6000), false}, {Status(1, 12, 120, 6000), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rewritten.Contains(c.status), c.contained)
        << c.status.id.volume << ":" << c.status.id.index << " " << c.status.size << " "
        << c.status.mtime_ns;
  }
}

// Many keys in random order, against a node-based set: through every merge
// of the two runs, every key added is found and no other.
TEST(SortedKeysTest, AnswersAsASetThroughEveryMerge) {
  std::mt19937_64 random(7);
  SortedKeys<FileId> keys;
  std::set<FileId> expected;
  for (int i = 0; i < 20000; ++i) {
    const FileId id{random() % 3, random() % 30000};
    EXPECT_EQ(keys.Contains(id), expected.contains(id)) << i;
    keys.Insert(id);
    expected.insert(id);
    ASSERT_EQ(keys.size(), expected.size()) << i;
    ASSERT_TRUE(keys.Contains(id)) << i;
  }
  for (uint64_t volume = 0; volume < 4; ++volume) {
    for (uint64_t index = 0; index < 30001; ++index) {
      const FileId id{volume, index};
      ASSERT_EQ(keys.Contains(id), expected.contains(id)) << volume << ":" << index;
    }
  }
}

}  // namespace
}  // namespace vox
