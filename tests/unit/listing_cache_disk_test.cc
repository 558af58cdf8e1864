/*
 * Checks that name lookups answered from a remembered directory listing equal those of an uncached
 * disk. The tests put a ListingCacheDisk over the real disk, or over a FaultyDisk that counts
 * operations or makes one fail, and ask it for names without regard to ASCII case. Changes are
 * made through the cache itself, since it has to keep its listing in step with them, and each
 * answer is then compared with a new listing from RealDisk().
 */
#include "listing_cache_disk.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "faulty_disk.h"
#include "paths.h"
#include "skip_on_windows.h"
#include "temp_dir.h"

namespace vox {
namespace {

using testing::TempDir;

class ListingCacheDiskTest : public ::testing::Test {
 protected:
  // The answer of a fresh listing, as a Disk without a cache gives it.
  std::string Fresh(const std::string& dir, std::string_view name) {
    // Starts empty, which is also the answer for a name that is not there: the call still returns
    // 0.
    std::string entry;
    EXPECT_EQ(RealDisk().FindFoldedEntry(dir, name, &entry), 0);
    return entry;
  }
  std::string Cached(ListingCacheDisk& disk, const std::string& dir, std::string_view name) {
    // Starts with a value no lookup gives, so a lookup that finds nothing must clear it to pass as
    // "".
    std::string entry = "unset";
    EXPECT_EQ(disk.FindFoldedEntry(dir, name, &entry), 0);
    return entry;
  }

  TempDir tmp_;
  // Initialized from `tmp_`, so it must stay declared after it. The final slash lets tests append
  // names directly.
  const std::string dir_ = tmp_.path() + "/";
};

TEST_F(ListingCacheDiskTest, AnswersAsAFreshListing) {
  VOX_SKIP_ON_WINDOWS(
      "names that differ only in case: Windows file systems do not tell them apart");
  for (const char* name : {"Main.PRG", "MAIN.prg", "main.bak", ".Hidden", "other", "\x81.prg"})
    tmp_.Write(name, "x");
  ListingCacheDisk disk(RealDisk());
  // Where two names differ only in case, the one smaller in byte order wins: "MAIN.prg" before
  // "Main.PRG", as 'A' is less than 'a'. Bytes outside ASCII match only themselves, so 0x9A does
  // not find 0x81.
  const struct {
    const char* lookup;
    const char* found;
  } cases[] = {{"main.prg", "MAIN.prg"},
               {"MAIN.BAK", "main.bak"},
               {".hidden", ".Hidden"},
               {"OTHER", "other"},
               {"none", ""},
               {"\x9A.prg", ""},
               {"\x81.PRG", "\x81.prg"}};
  for (const auto& c : cases) {
    EXPECT_EQ(Cached(disk, dir_, c.lookup), c.found) << c.lookup;
    // The table is checked against the uncached answer too, so the cache cannot pass by sharing a
    // wrong expectation.
    EXPECT_EQ(Fresh(dir_, c.lookup), c.found) << c.lookup;
  }
}

TEST_F(ListingCacheDiskTest, ListsADirectoryOnceForManyLookups) {
  tmp_.Write("A.PRG", "x");
  tmp_.Write("sub/B.PRG", "x");
  FaultyDisk counting(RealDisk());
  ListingCacheDisk disk(counting);
  for (const char* name : {"a.prg", "b.bak", "A.BAK", "a.prg"}) Cached(disk, dir_, name);
  // The names not found count as well: they are answered from the same single listing, without
  // asking the disk again.
  EXPECT_EQ(counting.operations(), 1u);
  EXPECT_EQ(Cached(disk, dir_ + "sub/", "b.prg"), "B.PRG");
  EXPECT_EQ(counting.operations(), 2u);
}

// After every change made through the cache, it answers as a fresh listing.
TEST_F(ListingCacheDiskTest, FollowsTheChangesMadeThroughIt) {
  VOX_SKIP_ON_WINDOWS(
      "names that differ only in case: Windows file systems do not tell them apart");
  tmp_.Write("Main.prg", "x");
  tmp_.Write("sub/x", "x");
  ListingCacheDisk disk(RealDisk());
  // A failed ASSERT here leaves only the lambda, not the test, so the later steps still run.
  auto create = [&](const std::string& path) {
    Fd fd = -1;
    ASSERT_EQ(disk.CreateExclusive(path, 0600, &fd), 0) << path;
    ASSERT_EQ(disk.Close(fd), 0);
  };
  const std::string& d = dir_;
  // The steps build on each other and must keep their order: ".vox-1" from the second becomes
  // "MAIN.BAK" in the fifth, hiding "Main.bak" until the sixth removes it and the lookup must
  // return to "Main.bak".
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
      {"created", [&] { create(d + "main.CH"); }},
      {"renamed away", [&] { ASSERT_EQ(disk.Rename(d + "main.CH", d + "sub/main.ch"), 0); }},
      {"linked in from elsewhere", [&] { ASSERT_EQ(disk.Link(d + "sub/x", d + "X"), 0); }},
      {"created through another spelling", [&] { create(d + "./MAIN.TXT"); }},
      {"removed through another spelling", [&] { ASSERT_EQ(disk.Unlink(d + "sub/../X"), 0); }},
      {"a failed change", [&] { ASSERT_EQ(disk.Rename(d + "none", d + "NONE"), ENOENT); }},
  };
  const char* probes[] = {"main.prg", "main.bak", "main.ch", "main.txt", "x", ".vox-1", "none"};
  // The first step changes nothing, so its probes load the listing; from then on the probes test
  // how a loaded listing follows changes.
  for (const auto& step : steps) {
    step.change();
    for (const char* probe : probes)
      EXPECT_EQ(Cached(disk, d, probe), Fresh(d, probe)) << "after " << step.what << ": " << probe;
  }
}

TEST_F(ListingCacheDiskTest, AFailedListingIsReportedAndNotKept) {
  tmp_.Write("A.PRG", "x");
  FaultyDisk faulty(RealDisk());
  faulty.FailNthOf(DiskOp::kListDirectory, 1, EACCES);
  ListingCacheDisk disk(faulty);
  std::string entry = "unset";
  EXPECT_EQ(disk.FindFoldedEntry(dir_, "a.prg", &entry), EACCES);
  // On failure the entry is cleared, not left at "unset".
  EXPECT_EQ(entry, "");
  // The same lookup now succeeds, so the failure was not remembered as an empty directory.
  EXPECT_EQ(Cached(disk, dir_, "a.prg"), "A.PRG");
  // A missing directory is an error, unlike a missing name in an existing one, which gives 0 and
  // an empty entry.
  EXPECT_EQ(disk.FindFoldedEntry(tmp_.path() + "/none/", "a.prg", &entry), ENOENT);
}

TEST_F(ListingCacheDiskTest, ResolvesPathsAsWithoutIt) {
  tmp_.Write("Src/Main.PRG", "x");
  tmp_.Write("Src/main.BAK", "x");
  ListingCacheDisk disk(RealDisk());
  // One cache serves all the paths, which cover other spellings, a new file in an existing
  // directory, a file used as a directory, the exact spelling and a missing directory.
  for (const char* path : {"SRC/MAIN.PRG", "src/main.bak", "SRC/NEW.PRG", "src/Main.prg/x",
                           "Src/Main.PRG", "NONE/MAIN.PRG"}) {
    std::string cached;
    std::string uncached;
    EXPECT_EQ(ResolvePathChecked(disk, dir_ + path, &cached),
              ResolvePathChecked(RealDisk(), dir_ + path, &uncached));
    EXPECT_EQ(cached, uncached) << path;
  }
}

}  // namespace
}  // namespace vox
