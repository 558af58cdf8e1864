#include "folded_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "ascii_fold.h"
#include "faulty_disk.h"
#include "paths.h"
#include "skip_on_windows.h"
#include "temp_dir.h"

namespace vox {
namespace {

using test::TempDir;

// The names of `dir` as a fresh listing gives them.
std::vector<std::string> FreshListing(const std::string& dir) {
  std::vector<std::string> names;
  EXPECT_EQ(RealDisk().ListDirectory(dir, &names), 0);
  std::sort(names.begin(), names.end());
  return names;
}

// What the lookup must answer, found on disk as it is now: the name spelled
// exactly so, else the smallest one equal with letters folded.
std::string Fresh(const std::string& dir, std::string_view name) {
  FileStatus status;
  if (RealDisk().LinkStat(dir + std::string(name), &status) == 0) return std::string(name);
  for (const std::string& listed : FreshListing(dir))
    if (EqualFoldingAscii(listed, name)) return listed;
  return "";
}

class FoldedNamesTest : public ::testing::Test {
 protected:
  std::string Kept(FoldedNames& names, const std::string& dir, std::string_view name) {
    std::string entry = "unset";
    EXPECT_EQ(names.Find(dir, name, &entry), 0);
    return entry;
  }
  std::vector<std::string> Sorted(FoldedNames& names, const std::string& dir) {
    EXPECT_EQ(names.List(dir), 0);
    std::vector<std::string_view> sorted;
    names.Sorted(&sorted);
    return std::vector<std::string>(sorted.begin(), sorted.end());
  }

  TempDir tmp_;
  const std::string dir_ = tmp_.path() + "/";
};

TEST_F(FoldedNamesTest, AnswersAsAFreshListing) {
  VOX_SKIP_ON_WINDOWS(
      "names that differ only in case: Windows file systems do not tell them apart");
  for (const char* name : {"Main.PRG", "MAIN.prg", "main.bak", ".Hidden", "other", "\x81.prg"})
    tmp_.Write(name, "x");
  FoldedNames names(RealDisk());
  const struct {
    const char* lookup;
    const char* found;
  } cases[] = {{"main.prg", "MAIN.prg"},
               {"MAIN.BAK", "main.bak"},
               {".hidden", ".Hidden"},
               {"OTHER", "other"},
               {"none", ""},
               {"\x9A.prg", ""},
               {"\x81.PRG", "\x81.prg"},
               {"Main.PRG", "Main.PRG"},
               {"MAIN.prg", "MAIN.prg"}};
  for (const auto& c : cases) {
    EXPECT_EQ(Kept(names, dir_, c.lookup), c.found) << c.lookup;
    EXPECT_EQ(Fresh(dir_, c.lookup), c.found) << c.lookup;
  }
  EXPECT_EQ(Sorted(names, dir_), FreshListing(dir_));
  std::vector<std::string_view> matches;
  names.Matches("main.PRG", &matches);
  EXPECT_EQ(matches, (std::vector<std::string_view>{"MAIN.prg", "Main.PRG"}));
}

// A name spelled exactly so is found without a listing; once a directory
// is listed, its lookups are answered from the listing, and a name listed
// only under another spelling is looked at as spelled (a file system that
// ignores case finds it so).
TEST_F(FoldedNamesTest, ListsADirectoryOnceForManyLookups) {
  tmp_.Write("A.PRG", "x");
  tmp_.Write("sub/B.PRG", "x");
  FaultyDisk counting(RealDisk());
  FoldedNames names(counting);
  EXPECT_EQ(Kept(names, dir_, "A.PRG"), "A.PRG");
  EXPECT_EQ(counting.operations(), 1u);  // the name as spelled
  EXPECT_EQ(Kept(names, dir_, "A.BAK"), "");
  EXPECT_EQ(counting.operations(), 3u);  // the name as spelled, then the listing
  for (const char* name : {"b.bak", "A.BAK", "A.PRG", "sub", "none"}) Kept(names, dir_, name);
  EXPECT_EQ(Sorted(names, dir_), (std::vector<std::string>{"A.PRG", "sub"}));
  EXPECT_EQ(counting.operations(), 3u);
  EXPECT_EQ(Kept(names, dir_, "a.prg"), Fresh(dir_, "a.prg"));
  EXPECT_EQ(counting.operations(), 4u);
  EXPECT_EQ(Kept(names, dir_ + "sub/", "B.PRG"), "B.PRG");
  EXPECT_EQ(counting.operations(), 5u);
}

// After every change made through its disk, the lookup answers as a fresh
// listing, and lists what a fresh listing gives.
TEST_F(FoldedNamesTest, FollowsTheChangesMadeThroughIt) {
  VOX_SKIP_ON_WINDOWS(
      "names that differ only in case: Windows file systems do not tell them apart");
  tmp_.Write("Main.prg", "x");
  tmp_.Write("sub/x", "x");
  FoldedNames names(RealDisk());
  Disk& disk = names.disk();
  auto create = [&](const std::string& path) {
    Fd fd = -1;
    ASSERT_EQ(disk.CreateExclusive(path, 0600, &fd), 0) << path;
    ASSERT_EQ(disk.Close(fd), 0);
  };
  const std::string& d = dir_;
  const struct {
    const char* what;
    std::function<void()> change;
  } steps[] = {
      {"nothing", [] {}},
      {"temporary file", [&] { create(d + ".vox-1"); }},
      {"link under a temporary name",
       [&] { ASSERT_EQ(disk.Link(d + "Main.prg", d + ".vox-2"), 0); }},
      {"renamed to a backup", [&] { ASSERT_EQ(disk.Rename(d + ".vox-2", d + "Main.bak"), 0); }},
      {"a smaller spelling", [&] { ASSERT_EQ(disk.Rename(d + ".vox-1", d + "MAIN.BAK"), 0); }},
      {"the smaller one removed", [&] { ASSERT_EQ(disk.Unlink(d + "MAIN.BAK"), 0); }},
      {"the last of its spelling removed", [&] { ASSERT_EQ(disk.Unlink(d + "Main.bak"), 0); }},
      {"created again", [&] { create(d + "MAIN.bak"); }},
      {"created", [&] { create(d + "main.CH"); }},
      {"renamed in place", [&] { ASSERT_EQ(disk.Rename(d + "main.CH", d + "Main.ch"), 0); }},
      {"renamed away", [&] { ASSERT_EQ(disk.Rename(d + "Main.ch", d + "sub/main.ch"), 0); }},
      {"linked in from elsewhere", [&] { ASSERT_EQ(disk.Link(d + "sub/x", d + "X"), 0); }},
      {"created through another spelling", [&] { create(d + "./MAIN.TXT"); }},
      {"removed through another spelling", [&] { ASSERT_EQ(disk.Unlink(d + "sub/../X"), 0); }},
      {"a failed change", [&] { ASSERT_EQ(disk.Rename(d + "none", d + "NONE"), ENOENT); }},
  };
  const char* probes[] = {"main.prg", "main.bak", "main.ch", "main.txt", "x", ".vox-1", "none"};
  for (const auto& step : steps) {
    step.change();
    for (const char* probe : probes)
      EXPECT_EQ(Kept(names, d, probe), Fresh(d, probe)) << "after " << step.what << ": " << probe;
    EXPECT_EQ(Sorted(names, d), FreshListing(d)) << "after " << step.what;
  }
}

// Many names come and go (the temporary names of a long run): the kept
// listing stays that of the directory.
TEST_F(FoldedNamesTest, FollowsManyNamesComingAndGoing) {
  for (int i = 0; i < 300; ++i) tmp_.Write("S" + std::to_string(i) + ".PRG", "x");
  FoldedNames names(RealDisk());
  Disk& disk = names.disk();
  EXPECT_EQ(Kept(names, dir_, "S0.PRG"), "S0.PRG");
  EXPECT_EQ(Kept(names, dir_, "S0.bak"), "");
  for (int i = 0; i < 300; ++i) {
    const std::string n = std::to_string(i);
    Fd fd = -1;
    ASSERT_EQ(disk.CreateExclusive(dir_ + ".vox-" + n, 0600, &fd), 0);
    ASSERT_EQ(disk.Close(fd), 0);
    ASSERT_EQ(disk.Link(dir_ + "S" + n + ".PRG", dir_ + "S" + n + ".bak"), 0);
    ASSERT_EQ(disk.Rename(dir_ + ".vox-" + n, dir_ + "S" + n + ".PRG"), 0);
  }
  EXPECT_EQ(Sorted(names, dir_), FreshListing(dir_));
  EXPECT_EQ(Kept(names, dir_, "s299.BAK"), Fresh(dir_, "s299.BAK"));
  EXPECT_EQ(Kept(names, dir_, ".vox-7"), "");
}

TEST(TemporaryName, IsTheShapeThatRewritesGiveTheirFiles) {
  const struct {
    const char* name;
    bool temporary;
  } cases[] = {
      {".vox-123-4", true}, {".vox-1-99999", true},   {".vox-123", false},  {".vox--4", false},
      {".vox-123-", false}, {".vox-12-3.bak", false}, {".vox-1a-2", false}, {".vox-1-2-3", false},
      {"vox-1-2", false},   {".VOX-1-2", false},      {".vox-", false},     {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsTemporaryName(c.name), c.temporary) << c.name;
}

// The temporary names of rewrites are not kept: the listing stays kept, and
// stays that of the directory but for them, whatever the files of a long run
// leave behind.
TEST_F(FoldedNamesTest, LeavesOutTheTemporaryNamesOfRewrites) {
  tmp_.Write("Main.prg", "x");
  FoldedNames names(RealDisk());
  Disk& disk = names.disk();
  ASSERT_EQ(names.List(dir_), 0);
  Fd fd = -1;
  ASSERT_EQ(disk.CreateExclusive(dir_ + ".vox-12-1", 0600, &fd), 0);
  ASSERT_EQ(disk.Close(fd), 0);
  ASSERT_EQ(disk.Link(dir_ + "Main.prg", dir_ + ".vox-12-2"), 0);
  EXPECT_EQ(names.Lookup(dir_ + ".vox-12-1"), FoldedNames::Known::kAbsent);
  EXPECT_EQ(names.Lookup(dir_ + ".vox-12-2"), FoldedNames::Known::kAbsent);
  EXPECT_EQ(names.Lookup(dir_ + "Main.prg"), FoldedNames::Known::kPresent);
  ASSERT_EQ(disk.Rename(dir_ + ".vox-12-2", dir_ + "Main.bak"), 0);
  ASSERT_EQ(disk.Rename(dir_ + ".vox-12-1", dir_ + "Main.prg"), 0);
  EXPECT_EQ(names.Lookup(dir_ + "Main.bak"), FoldedNames::Known::kPresent);
  EXPECT_EQ(Sorted(names, dir_), FreshListing(dir_));
}

// A name that a lookup found nowhere is known to be absent, and a backup
// made under it is known to be there; so is one spelled otherwise.
TEST_F(FoldedNamesTest, KnowsANameFoundAbsentUntilItIsMade) {
  tmp_.Write("Main.prg", "x");
  tmp_.Write("Other.prg", "x");
  FoldedNames names(RealDisk());
  Disk& disk = names.disk();
  EXPECT_EQ(Kept(names, dir_, "Main.bak"), "");
  EXPECT_EQ(names.Lookup(dir_ + "Main.bak"), FoldedNames::Known::kAbsent);
  EXPECT_EQ(names.Lookup(dir_ + "Main.prg"), FoldedNames::Known::kPresent);
  // A rewrite's temporary file comes between the lookup and the backup.
  Fd fd = -1;
  ASSERT_EQ(disk.CreateExclusive(dir_ + ".vox-1-1", 0600, &fd), 0);
  ASSERT_EQ(disk.Close(fd), 0);
  EXPECT_EQ(names.Lookup(dir_ + "Main.bak"), FoldedNames::Known::kAbsent);
  ASSERT_EQ(disk.Link(dir_ + "Main.prg", dir_ + "Main.bak"), 0);
  EXPECT_EQ(names.Lookup(dir_ + "Main.bak"), FoldedNames::Known::kPresent);
  EXPECT_EQ(Kept(names, dir_, "MAIN.BAK"), Fresh(dir_, "MAIN.BAK"));
  EXPECT_EQ(Kept(names, dir_, "Other.bak"), "");
  ASSERT_EQ(disk.Link(dir_ + "Other.prg", dir_ + "other.bak"), 0);
  EXPECT_EQ(names.Lookup(dir_ + "other.bak"), FoldedNames::Known::kPresent);
  EXPECT_EQ(Kept(names, dir_, "OTHER.bak"), Fresh(dir_, "OTHER.bak"));
  ASSERT_EQ(disk.Unlink(dir_ + "Main.bak"), 0);
  EXPECT_EQ(names.Lookup(dir_ + "Main.bak"), FoldedNames::Known::kAbsent);
  ASSERT_EQ(disk.Unlink(dir_ + ".vox-1-1"), 0);
  EXPECT_EQ(Sorted(names, dir_), FreshListing(dir_));
}

TEST_F(FoldedNamesTest, AFailedListingIsReportedAndNotKept) {
  tmp_.Write("A.PRG", "x");
  FaultyDisk faulty(RealDisk());
  faulty.FailNthOf(DiskOp::kListDirectory, 1, EACCES);
  FoldedNames names(faulty);
  std::string entry = "unset";
  EXPECT_EQ(names.Find(dir_, "none.prg", &entry), EACCES);
  EXPECT_EQ(entry, "");
  EXPECT_EQ(Kept(names, dir_, "none.prg"), "");
  EXPECT_EQ(Kept(names, dir_, "a.prg"), Fresh(dir_, "a.prg"));
  EXPECT_EQ(names.Find(tmp_.path() + "/none/", "a.prg", &entry), ENOENT);
  // The listing kept is still the one of the directory that could be read.
  EXPECT_EQ(Sorted(names, dir_), (std::vector<std::string>{"A.PRG"}));
}

TEST_F(FoldedNamesTest, ResolvesPathsAsAFreshLookup) {
  tmp_.Write("Src/Main.PRG", "x");
  tmp_.Write("Src/main.BAK", "x");
  FoldedNames kept(RealDisk());
  for (const char* path : {"SRC/MAIN.PRG", "src/main.bak", "SRC/NEW.PRG", "src/Main.prg/x",
                           "Src/Main.PRG", "NONE/MAIN.PRG"}) {
    FoldedNames fresh(RealDisk());
    std::string with_kept;
    std::string with_fresh;
    EXPECT_EQ(ResolvePathChecked(kept, dir_ + path, &with_kept),
              ResolvePathChecked(fresh, dir_ + path, &with_fresh));
    EXPECT_EQ(with_kept, with_fresh) << path;
  }
}

}  // namespace
}  // namespace vox
