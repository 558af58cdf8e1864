#include "folded_name_index.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "ascii_fold.h"

namespace vox {
namespace {

TEST(FoldedNameIndexTest, KeepsTheFirstNameInByteOrderPerFoldedSpelling) {
  const struct {
    std::vector<std::string> names;
    std::string lookup;
    std::string found;
  } cases[] = {
      {{"main.prg"}, "MAIN.PRG", "main.prg"},
      {{"main.prg"}, "main.prg", "main.prg"},
      {{"main.prg"}, "main.pr", ""},
      {{"main.prg"}, "main.prgx", ""},
      // Whatever the order of insertion, the smallest name wins.
      {{"b.prg", "B.prg", "B.PRG"}, "b.Prg", "B.PRG"},
      {{"B.PRG", "b.prg", "B.prg"}, "b.Prg", "B.PRG"},
      // Only ASCII letters fold: code page 437 pairs and UTF-8 bytes stay apart.
      {{"\x81.prg"}, "\x9A.prg", ""},
      {{"\xC3\xA4.prg"}, "\xC3\x84.prg", ""},
      {{"a[1].prg"}, "A{1}.prg", ""},
      {{"x"}, "", ""},
      {{}, "x", ""},
  };
  for (const auto& c : cases) {
    FoldedNameIndex index;
    for (const std::string& name : c.names) ASSERT_TRUE(index.Insert(name));
    EXPECT_EQ(index.Find(c.lookup), c.found) << c.lookup;
  }
}

// A name of 1 to `longest` bytes of `alphabet`: a small alphabet gives many
// names of one folded spelling.
template <size_t N>
std::string RandomName(std::mt19937& random, const char (&alphabet)[N], size_t longest) {
  std::string name(1 + random() % longest, ' ');
  for (char& c : name) c = alphabet[random() % N];
  return name;
}

// The smallest name equal to `name` with letters folded, by looking at all.
std::string Reference(const std::vector<std::string>& names, const std::string& name) {
  const std::string* best = nullptr;
  for (const std::string& n : names)
    if (EqualFoldingAscii(n, name) && (best == nullptr || n < *best)) best = &n;
  return best == nullptr ? std::string() : *best;
}

TEST(FoldedNameIndexTest, AgreesWithLookingAtEveryNameThroughGrowth) {
  // A small alphabet gives many names of one folded spelling, and enough
  // names to make the table grow several times.
  const char alphabet[] = {'a', 'A', 'b', 'B', '.', '\x81', '\x9A', 'z'};
  std::mt19937 random(7);
  auto random_name = [&] { return RandomName(random, alphabet, 6); };
  for (int round = 0; round < 20; ++round) {
    FoldedNameIndex index;
    std::vector<std::string> names;
    const size_t count = 1 + random() % 3000;
    for (size_t i = 0; i < count; ++i) {
      names.push_back(random_name());
      ASSERT_TRUE(index.Insert(names.back()));
    }
    for (int probe = 0; probe < 2000; ++probe) {
      const std::string name = probe % 2 == 0 ? names[random() % names.size()] : random_name();
      ASSERT_EQ(index.Find(name), Reference(names, name)) << "round " << round << " " << name;
    }
  }
}

// The lookups of `probe` answer as the names kept, looked at one by one, do;
// with `matches` also the list of its folded matches.
void ExpectLookupsOfKept(FoldedNameIndex& index, const std::set<std::string>& kept,
                         const std::string& probe, bool matches, const std::string& where) {
  std::vector<std::string_view> expected;
  for (const std::string& k : kept)
    if (EqualFoldingAscii(k, probe)) expected.push_back(k);
  const std::string_view first = expected.empty() ? std::string_view() : expected.front();
  ASSERT_EQ(index.Contains(probe), kept.count(probe) == 1) << where << " " << probe;
  ASSERT_EQ(index.Find(probe), first) << where << " " << probe;
  bool spelled = false;
  ASSERT_EQ(index.Find(probe, &spelled), first) << where << " " << probe;
  ASSERT_EQ(spelled, kept.count(probe) == 1) << where << " " << probe;
  if (matches) {
    std::vector<std::string_view> found;
    index.Matches(probe, &found);
    ASSERT_EQ(found, expected) << where << " " << probe;
  }
}

// One random change, made to the index and to the plain set alike: `name`
// removed (whether there or not) or inserted.
void Change(FoldedNameIndex& index, std::set<std::string>& kept, const std::string& name,
            bool remove) {
  if (remove) {
    index.Remove(name);
    kept.erase(name);
  } else {
    ASSERT_TRUE(index.Insert(name));
    kept.insert(name);
  }
  ASSERT_EQ(index.size(), kept.size());
}

// Both listings give the names kept, in byte order.
void ExpectListingsOfKept(FoldedNameIndex& index, const std::set<std::string>& kept,
                          const std::string& where) {
  const std::vector<std::string_view> all(kept.begin(), kept.end());
  std::vector<std::string_view> sorted;
  index.Sorted(&sorted);
  ASSERT_EQ(sorted, all) << where;
  std::vector<uint32_t> handles;
  index.SortedHandles(&handles);
  std::vector<std::string_view> named;
  for (const uint32_t handle : handles) named.push_back(index.Name(handle));
  ASSERT_EQ(named, all) << where;
}

// Names added and removed at random, as a run's temporary names and backups
// come and go: every answer is the one of the names kept, looked at one by one.
TEST(FoldedNameIndexTest, FollowsNamesAddedAndRemoved) {
  const char alphabet[] = {'a', 'A', 'b', 'B', '.', '\x81'};
  std::mt19937 random(11);
  auto random_name = [&] { return RandomName(random, alphabet, 4); };
  for (int round = 0; round < 10; ++round) {
    FoldedNameIndex index;
    std::set<std::string> kept;
    for (int step = 0; step < 4000; ++step) {
      const std::string name = random_name();
      // Removal as often as insertion in the second half: the table empties again.
      ASSERT_NO_FATAL_FAILURE(Change(index, kept, name, random() % 4 < (step < 2000 ? 1u : 2u)));
      const std::string where = "round " + std::to_string(round) + " step " + std::to_string(step);
      ASSERT_NO_FATAL_FAILURE(ExpectLookupsOfKept(index, kept, random_name(), true, where));
      if (step % 100 == 0) {
        ASSERT_NO_FATAL_FAILURE(ExpectListingsOfKept(index, kept, where));
      }
    }
  }
}

// Sources and their backup names, added and removed at random in every
// order (a backup before its source, a source removed while its backup
// stays, backups of one name part under several spellings): every answer is
// the one of the names kept, looked at one by one, and so is every listing,
// also one taken in the middle of the changes.
TEST(FoldedNameIndexTest, FollowsBackupNamesAsAnyOtherName) {
  const char alphabet[] = {'a', 'A', 'b', '.'};
  const char* const extensions[] = {".bak", ".bak", ".BAK", ".Bak", ".prg", ".PRG", "", ".b"};
  std::mt19937 random(23);
  auto random_name = [&] {
    return RandomName(random, alphabet, 3) + extensions[random() % std::size(extensions)];
  };
  for (int round = 0; round < 10; ++round) {
    FoldedNameIndex index;
    std::set<std::string> kept;
    for (int step = 0; step < 3000; ++step) {
      const std::string name = random_name();
      ASSERT_NO_FATAL_FAILURE(Change(index, kept, name, random() % 4 < (step < 1500 ? 1u : 2u)));
      const std::string where = "round " + std::to_string(round) + " step " + std::to_string(step);
      // Now and then: listings give every name its own entry again.
      for (const std::string& probe : {random_name(), name}) {
        ASSERT_NO_FATAL_FAILURE(ExpectLookupsOfKept(index, kept, probe, step % 250 == 0, where));
      }
      if (step % 500 == 0 || step == 2999) {
        ASSERT_NO_FATAL_FAILURE(ExpectListingsOfKept(index, kept, where));
      }
    }
  }
}

// A backup for each source of a large directory, as a run that rewrites
// them all makes: each is found as spelled and by its folded spelling, and
// goes with its own removal, not with its source's.
TEST(FoldedNameIndexTest, KeepsABackupForEverySource) {
  FoldedNameIndex index;
  constexpr int kSources = 5000;
  for (int i = 0; i < kSources; ++i) ASSERT_TRUE(index.Insert("S" + std::to_string(i) + ".PRG"));
  for (int i = 0; i < kSources; ++i) ASSERT_TRUE(index.Insert("S" + std::to_string(i) + ".bak"));
  EXPECT_EQ(index.size(), 2u * kSources);
  for (int i = 0; i < kSources; ++i) {
    const std::string n = std::to_string(i);
    ASSERT_TRUE(index.Contains("S" + n + ".bak")) << n;
    ASSERT_FALSE(index.Contains("s" + n + ".bak")) << n;
    ASSERT_EQ(index.Find("s" + n + ".BAK"), "S" + n + ".bak") << n;
  }
  // A smaller spelling of a backup name comes first.
  ASSERT_TRUE(index.Insert("S1.BAK"));
  EXPECT_EQ(index.Find("s1.bak"), "S1.BAK");
  index.Remove("S1.BAK");
  EXPECT_EQ(index.Find("s1.bak"), "S1.bak");
  // The source goes, its backup stays; then the backup goes.
  index.Remove("S2.PRG");
  EXPECT_FALSE(index.Contains("S2.PRG"));
  EXPECT_TRUE(index.Contains("S2.bak"));
  EXPECT_EQ(index.Find("s2.bak"), "S2.bak");
  index.Remove("S2.bak");
  EXPECT_FALSE(index.Contains("S2.bak"));
  EXPECT_EQ(index.Find("s2.bak"), "");
  index.Remove("S3.bak");
  EXPECT_FALSE(index.Contains("S3.bak"));
  EXPECT_TRUE(index.Contains("S3.PRG"));
  EXPECT_EQ(index.size(), 2u * kSources - 3);
  std::vector<std::string_view> matches;
  index.Matches("s4.BAK", &matches);
  EXPECT_EQ(matches, (std::vector<std::string_view>{"S4.bak"}));
}

// Names that come and go in large numbers (a rewrite's temporary names)
// make the index gather its names again; every name stays as it was.
TEST(FoldedNameIndexTest, KeepsEveryNameWhileRemovedOnesAreGatheredUp) {
  FoldedNameIndex index;
  std::set<std::string> kept;
  for (int i = 0; i < 300; ++i) {
    const std::string name = "Source" + std::to_string(i) + ".PRG";
    ASSERT_TRUE(index.Insert(name));
    kept.insert(name);
  }
  for (int i = 0; i < 20000; ++i) {
    const std::string temp = ".vox-temporary-name-of-some-length-" + std::to_string(i);
    ASSERT_TRUE(index.Insert(temp));
    if (i % 3 == 0) {
      const std::string backup = "Source" + std::to_string(i % 300) + ".BAK";
      ASSERT_TRUE(index.Insert(backup));
      kept.insert(backup);
    }
    index.Remove(temp);
  }
  const std::vector<std::string_view> all(kept.begin(), kept.end());
  std::vector<std::string_view> sorted;
  index.Sorted(&sorted);
  EXPECT_EQ(sorted, all);
  EXPECT_EQ(index.Find("source9.bak"), "Source9.BAK");
  EXPECT_FALSE(index.Contains(".vox-temporary-name-of-some-length-5"));
}

TEST(FoldedNameIndexTest, ClearForgetsEveryName) {
  FoldedNameIndex index;
  ASSERT_TRUE(index.Insert("A.PRG"));
  index.Clear();
  EXPECT_EQ(index.Find("a.prg"), "");
  EXPECT_EQ(index.size(), 0u);
  ASSERT_TRUE(index.Insert("a.PRG"));
  EXPECT_EQ(index.Find("A.prg"), "a.PRG");
}

}  // namespace
}  // namespace vox
