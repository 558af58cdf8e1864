/*
 * Checks FaultyDisk, a wrapper that passes operations to another Disk, counts them and fails those
 * that a plan selects. One table holds a sample call for each kind tested, and the EveryOperation
 * tests run it with no plan, with a plan for its own kind, with one for another kind and with a
 * predicate. The FaultyDiskTest cases then cover how plans count, which paths a predicate sees and
 * what Reset clears. Files are prepared and inspected without going through the wrapper, so that
 * this does not disturb its counts.
 */
#include "faulty_disk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

#include "temp_dir.h"

namespace vox {
namespace {

using test::TempDir;

// Files and descriptors that every kind of operation can work on.
struct Scene {
  // Declared first and therefore destroyed last, after the destructor body has closed the
  // descriptors to files inside it.
  TempDir tmp;
  Fd read_fd = -1;
  Fd write_fd = -1;
  Fd spare_fd = -1;  // for Close

  Scene() {
    tmp.Write("f", "content");
    tmp.Write("victim", "keep");
    // An ASSERT cannot be used in a constructor because it returns from the function, so EXPECT
    // has to do.
    EXPECT_EQ(::symlink("f", (tmp / "link").c_str()), 0);
    Disk& disk = RealDisk();
    disk.OpenRead(tmp / "f", &read_fd);
    disk.CreateExclusive(tmp / "w", 0644, &write_fd);
    disk.OpenRead(tmp / "f", &spare_fd);
  }
  ~Scene() {
    ::close(read_fd);
    ::close(write_fd);
    // The Close case sets this to -1, and its number may by then belong to another descriptor.
    if (spare_fd >= 0) ::close(spare_fd);
  }

  // What an operation could change: the names, "w"'s size and mode.
  std::string Snapshot() const {
    // With a umask of 022 a new scene gives "f link victim w 0 420", the mode 0644 being printed
    // in decimal. Writing three bytes turns the 0 into 3. File contents are not part of it.
    std::string s;
    for (const std::string& name : tmp.List()) s += name + " ";
    struct stat st;
    ::fstat(write_fd, &st);
    s += std::to_string(st.st_size) + " " + std::to_string(st.st_mode & 07777);
    return s;
  }
};

struct OpCase {
  DiskOp op;
  bool mutates;  // a successful call changes the snapshot
  // Performs one operation of kind `op` through the given disk and returns its error code.
  std::function<int(Disk&, Scene&)> run;
};

const OpCase kOpCases[] = {
    {DiskOp::kOpenRead, false,
     [](Disk& d, Scene& s) {
       Fd fd = -1;
       const int e = d.OpenRead(s.tmp / "f", &fd);
       // Closed directly and not through `d`, since a Close there would count as a second
       // operation and PassesThroughWhenNothingIsPlanned expects exactly one.
       if (e == 0) ::close(fd);
       return e;
     }},
    {DiskOp::kCreateExclusive, true,
     [](Disk& d, Scene& s) {
       Fd fd = -1;
       const int e = d.CreateExclusive(s.tmp / "new", 0600, &fd);
       if (e == 0) ::close(fd);
       return e;
     }},
    {DiskOp::kRead, false,
     [](Disk& d, Scene& s) {
       char b[4];
       size_t got;
       return d.Read(s.read_fd, b, sizeof b, &got);
     }},
    {DiskOp::kReadAt, false,
     [](Disk& d, Scene& s) {
       char b[4];
       size_t got;
       return d.ReadAt(s.read_fd, b, sizeof b, 1, &got);
     }},
    {DiskOp::kWrite, true, [](Disk& d, Scene& s) { return d.Write(s.write_fd, "xyz", 3); }},
    {DiskOp::kClose, false,
     [](Disk& d, Scene& s) {
       const int e = d.Close(s.spare_fd);
       // Cleared after a failed Close as well, because FaultyDisk releases the descriptor even
       // when it reports an error; Scene must not close it again.
       s.spare_fd = -1;
       return e;
     }},
    {DiskOp::kStat, false,
     [](Disk& d, Scene& s) {
       FileStatus st;
       return d.Stat(s.tmp / "link", &st);
     }},
    {DiskOp::kLinkStat, false,
     [](Disk& d, Scene& s) {
       FileStatus st;
       return d.LinkStat(s.tmp / "link", &st);
     }},
    {DiskOp::kFdStat, false,
     [](Disk& d, Scene& s) {
       FileStatus st;
       return d.FdStat(s.read_fd, &st);
     }},
    {DiskOp::kReadLink, false,
     [](Disk& d, Scene& s) {
       std::string target;
       return d.ReadLink(s.tmp / "link", &target);
     }},
    {DiskOp::kListDirectory, false,
     [](Disk& d, Scene& s) {
       std::vector<std::string> names;
       return d.ListDirectory(s.tmp.path(), &names);
     }},
    {DiskOp::kLink, true, [](Disk& d, Scene& s) { return d.Link(s.tmp / "f", s.tmp / "hard"); }},
    {DiskOp::kRename, true,
     [](Disk& d, Scene& s) { return d.Rename(s.tmp / "victim", s.tmp / "renamed"); }},
    {DiskOp::kUnlink, true, [](Disk& d, Scene& s) { return d.Unlink(s.tmp / "victim"); }},
    {DiskOp::kChangeMode, true, [](Disk& d, Scene& s) { return d.ChangeMode(s.write_fd, 0600); }},
    {DiskOp::kChangeOwner, false,
     [](Disk& d, Scene& s) { return d.ChangeOwner(s.write_fd, ::geteuid(), ::getegid()); }},
    {DiskOp::kAccess, false,
     [](Disk& d, Scene& s) { return d.Access(s.tmp / "f", {.read = true}); }},
    {DiskOp::kLock, false, [](Disk& d, Scene& s) { return d.Lock(s.read_fd, false); }},
};

class EveryOperation : public ::testing::TestWithParam<OpCase> {};

TEST_P(EveryOperation, PassesThroughWhenNothingIsPlanned) {
  Scene scene;
  FaultyDisk disk(RealDisk());
  const std::string before = scene.Snapshot();
  EXPECT_EQ(GetParam().run(disk, scene), 0);
  EXPECT_EQ(disk.operations(), 1u);
  EXPECT_FALSE(disk.fired());
  // Without this check a sample call that changes nothing would make the unchanged snapshot in the
  // next test meaningless.
  if (GetParam().mutates) {
    EXPECT_NE(scene.Snapshot(), before);
  }
}

TEST_P(EveryOperation, FailsItsOwnKindWithoutDoingIt) {
  Scene scene;
  FaultyDisk disk(RealDisk());
  disk.FailNthOf(GetParam().op, 1, EIO);
  const std::string before = scene.Snapshot();
  EXPECT_EQ(GetParam().run(disk, scene), EIO);
  EXPECT_TRUE(disk.fired());
  // For entries that mutate, an equal snapshot shows that the operation was not carried out. For
  // the others the returned error is the evidence.
  EXPECT_EQ(scene.Snapshot(), before);
}

TEST_P(EveryOperation, IsNotTakenForAnotherKind) {
  Scene scene;
  FaultyDisk disk(RealDisk());
  // Any other kind: the one after it in the table, cyclically.
  size_t index = 0;
  while (kOpCases[index].op != GetParam().op) ++index;
  // The search ends because the parameter comes from the same table. The modulo wraps the last
  // entry: for kLock at index 17 of 18 the neighbour is index 0, kOpenRead.
  const DiskOp other = kOpCases[(index + 1) % std::size(kOpCases)].op;
  disk.FailNthOf(other, 1, EIO);
  EXPECT_EQ(GetParam().run(disk, scene), 0);
  EXPECT_FALSE(disk.fired());
}

TEST_P(EveryOperation, PredicateSeesTheKind) {
  Scene scene;
  FaultyDisk disk(RealDisk());
  const DiskOp op = GetParam().op;
  disk.FailWhen([op](DiskOp seen, const std::string&) { return seen == op; }, ENOSPC);
  EXPECT_EQ(GetParam().run(disk, scene), ENOSPC);
}

INSTANTIATE_TEST_SUITE_P(Kinds, EveryOperation, ::testing::ValuesIn(kOpCases),
                         [](const ::testing::TestParamInfo<OpCase>& param_info) {
                           // GoogleTest needs these suffixes to be unique and made of letters and
                           // digits, so the names from DiskOpName have to satisfy that.
                           return std::string(DiskOpName(param_info.param.op));
                         });

class FaultyDiskTest : public ::testing::Test {
 protected:
  // StatF and ListTop are two operations of different kinds, which lets the tests tell a count of
  // everything from a count per kind.
  int StatF() {
    FileStatus st;
    return disk_.Stat(tmp_ / "f", &st);
  }
  int ListTop() {
    std::vector<std::string> names;
    return disk_.ListDirectory(tmp_.path(), &names);
  }
  void SetUp() override { tmp_.Write("f", "x"); }

  TempDir tmp_;
  FaultyDisk disk_{RealDisk()};
};

TEST_F(FaultyDiskTest, FailNthCountsEveryKindFromNowOn) {
  EXPECT_EQ(StatF(), 0);
  EXPECT_EQ(ListTop(), 0);
  // The count starts at the plan, not at the disk's creation: ListTop is 1, StatF 2 and the next
  // ListTop 3, which fails.
  disk_.FailNth(3, EACCES);
  EXPECT_EQ(ListTop(), 0);
  EXPECT_EQ(StatF(), 0);
  EXPECT_FALSE(disk_.fired());
  EXPECT_EQ(ListTop(), EACCES);
  EXPECT_TRUE(disk_.fired());
  EXPECT_EQ(StatF(), 0);  // one failure only
  EXPECT_EQ(ListTop(), 0);
  // Two calls before the plan and five after it; the failed one is counted too.
  EXPECT_EQ(disk_.operations(), 7u);
}

TEST_F(FaultyDiskTest, FailNthOfCountsOnlyItsKind) {
  EXPECT_EQ(StatF(), 0);  // before the plan: not counted for it
  // The first StatF after the plan is number 1 and passes, the listings do not advance the count,
  // and the next StatF is number 2.
  disk_.FailNthOf(DiskOp::kStat, 2, ENOENT);
  EXPECT_EQ(ListTop(), 0);
  EXPECT_EQ(StatF(), 0);
  EXPECT_EQ(ListTop(), 0);
  EXPECT_EQ(ListTop(), 0);
  EXPECT_EQ(StatF(), ENOENT);
  EXPECT_EQ(StatF(), 0);
}

TEST_F(FaultyDiskTest, FailWhenMatchesEitherPathOfARename) {
  tmp_.Write("a", "1");
  tmp_.Write("b", "2");
  const std::string target = tmp_ / "target";
  disk_.FailWhen(
      [&](DiskOp op, const std::string& path) { return op == DiskOp::kRename && path == target; },
      EXDEV);
  EXPECT_EQ(disk_.Rename(tmp_ / "a", target), EXDEV);
  // The source does not exist, so a real rename would give ENOENT. EXDEV shows that the predicate
  // also saw the first path and that the fault came before the real call.
  EXPECT_EQ(disk_.Rename(target, tmp_ / "c"), EXDEV);
  EXPECT_TRUE(tmp_.Exists("a"));
  EXPECT_FALSE(tmp_.Exists("target"));
  EXPECT_EQ(disk_.Rename(tmp_ / "b", tmp_ / "d"), 0);  // other names pass
  EXPECT_EQ(tmp_.Read("d"), "2");
  // Every matching operation fails, not only the first.
  EXPECT_EQ(disk_.Rename(tmp_ / "d", target), EXDEV);
}

TEST_F(FaultyDiskTest, PredicateGetsThePathOfSingleNameOperations) {
  std::vector<std::string> seen;
  disk_.FailWhen(
      [&](DiskOp, const std::string& path) {
        // Returning false turns the predicate into a mere recorder: it is asked about each
        // operation but fails none.
        seen.push_back(path);
        return false;
      },
      EIO);
  EXPECT_EQ(StatF(), 0);
  Fd fd = -1;
  ASSERT_EQ(disk_.OpenRead(tmp_ / "f", &fd), 0);
  EXPECT_EQ(disk_.Close(fd), 0);
  // Close gets a descriptor and no name, yet the predicate is still asked, which makes three
  // entries.
  EXPECT_EQ(seen, (std::vector<std::string>{tmp_ / "f", tmp_ / "f", ""}));
  EXPECT_FALSE(disk_.fired());
}

TEST_F(FaultyDiskTest, ResetForgetsPlansAndCounts) {
  // All three kinds of plan are set together. Had Reset kept either of the last two, the StatF
  // after it would fail.
  disk_.FailNth(1, EIO);
  disk_.FailNthOf(DiskOp::kStat, 1, EIO);
  disk_.FailWhen([](DiskOp, const std::string&) { return true; }, EIO);
  EXPECT_EQ(ListTop(), EIO);
  disk_.Reset();
  EXPECT_FALSE(disk_.fired());
  EXPECT_EQ(disk_.operations(), 0u);
  EXPECT_EQ(StatF(), 0);
  EXPECT_EQ(ListTop(), 0);
  EXPECT_EQ(disk_.operations(), 2u);
}

TEST_F(FaultyDiskTest, PlanBeyondTheRunNeverFires) {
  disk_.FailNth(10, EIO);
  // Nine calls stop one short of the tenth, which the plan would fail.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(StatF(), 0);
  EXPECT_FALSE(disk_.fired());
}

TEST_F(FaultyDiskTest, FailedCloseStillReleasesTheDescriptor) {
  Fd fd = -1;
  ASSERT_EQ(disk_.OpenRead(tmp_ / "f", &fd), 0);
  disk_.FailNthOf(DiskOp::kClose, 1, EIO);
  EXPECT_EQ(disk_.Close(fd), EIO);
  // F_GETFD fails on a number that is not open, so -1 proves the descriptor is gone despite the
  // reported error.
  EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
}

TEST_F(FaultyDiskTest, IsTerminalIsNeitherCountedNorFailed) {
  // This predicate would fail any operation put to it, so the untouched count and flag show that
  // IsTerminal bypasses the plans.
  disk_.FailWhen([](DiskOp, const std::string&) { return true; }, EIO);
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  EXPECT_FALSE(disk_.IsTerminal(pipe_fds[1]));
  ::close(pipe_fds[0]);
  ::close(pipe_fds[1]);
  EXPECT_EQ(disk_.operations(), 0u);
  EXPECT_FALSE(disk_.fired());
}

}  // namespace
}  // namespace vox
