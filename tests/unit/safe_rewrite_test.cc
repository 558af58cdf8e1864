#include "safe_rewrite.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>

#include "win32_names.h"
#else
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "failure.h"
#include "faulty_disk.h"
#include "file_fault_disk.h"
#include "forwarding_disk.h"
#include "line_group.h"
#include "temp_dir.h"
#include "temp_registry.h"

namespace vox {
namespace {

using test::TempDir;

// Reads the source through the rewrite and writes every line back with an
// "X" in front: the new content differs from the old one in every line.
int RewriteWithPrefix(Disk& disk, const std::string& path) {
  FoldedNames names(disk);
  SourceRewrite rewrite(names);
  const int error = rewrite.Begin(path);
  if (error != 0) return error;
  std::string line;
  while (rewrite.reader().ReadSourceLine(&line) != ReadResult::kEnd) {
    rewrite.writer().Write('X');
    rewrite.writer().WriteLine(line);
  }
  return rewrite.Commit();
}

// `lines` lines of CR LF text, "X" in front of each when `prefixed`.
std::string Lines(int lines, bool prefixed, std::string_view end = "\r\n") {
  std::string text;
  for (int i = 0; i < lines; ++i) {
    if (prefixed) text += 'X';
    text += "line " + std::to_string(i) + " ? 'some text to make it longer'  && VOX(us)";
    text += end;
  }
  return text;
}

std::vector<std::string> TempNames(const TempDir& dir, std::string_view sub = "") {
  std::vector<std::string> temps;
  for (const std::string& name : dir.List(sub))
    if (name.starts_with(kTempPrefix)) temps.push_back(name);
  return temps;
}

FileStatus StatOf(const std::string& path) {
  FileStatus status;
  EXPECT_EQ(RealDisk().LinkStat(path, &status), 0) << path;
  return status;
}

uint32_t ModeOf(const std::string& path) { return StatOf(path).mode & 07777; }

// The permission bits as the system keeps them: on Windows only the owner's
// write bit, the read-only attribute, is kept.
uint32_t AsKept(uint32_t mode) {
#ifdef _WIN32
  return (mode & 0200) ? 0644 : 0444;
#else
  return mode;
#endif
}

// Compares without printing large contents in full.
::testing::AssertionResult Holds(const TempDir& dir, std::string_view name,
                                 const std::string& expected) {
  if (!dir.Exists(name)) return ::testing::AssertionFailure() << name << " is missing";
  const std::string actual = dir.Read(name);
  if (actual == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << name << " holds " << actual.size() << " bytes \"" << actual.substr(0, 40)
         << "...\", not the " << expected.size() << " expected \"" << expected.substr(0, 40)
         << "...\"";
}

void SetMode(const std::string& path, uint32_t mode) {
#ifdef _WIN32
  std::wstring wide;
  ASSERT_EQ(WideName(path, &wide), 0);
  ASSERT_TRUE(SetFileAttributesW(wide.c_str(),
                                 (mode & 0200) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY));
#else
  ASSERT_EQ(::chmod(path.c_str(), mode), 0);
#endif
}

TEST(SourceRewriteTest, ReplacesSourceAndKeepsPreviousContentAsBackup) {
  TempDir dir;
  dir.Write("main.prg", Lines(3, false));
  dir.Write("main.bak", "older backup\r\n");
  const std::string path = dir / "main.prg";
  FoldedNames names(RealDisk());
  SourceRewrite rewrite(names);
  ASSERT_EQ(rewrite.Begin(path), 0);
  EXPECT_EQ(rewrite.target_path(), path);
  std::string line;
  while (rewrite.reader().ReadSourceLine(&line) != ReadResult::kEnd) {
    rewrite.writer().Write('X');
    rewrite.writer().WriteLine(line);
  }
  ASSERT_EQ(rewrite.Commit(), 0);

  EXPECT_EQ(dir.Read("main.prg"), Lines(3, true));
  EXPECT_EQ(dir.Read("main.bak"), Lines(3, false));
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"main.bak", "main.prg"}));
  EXPECT_EQ(rewrite.rewritten().id, StatOf(path).id);
  EXPECT_NE(rewrite.rewritten().id.index, rewrite.original().id.index);
}

// The temporary file takes the source's permission bits when it is created,
// so that they need not be set afterwards: it gives nobody more than the
// source does.
TEST(SourceRewriteTest, TemporaryFileIsHiddenBesideTheTargetWithItsPermissions) {
  TempDir dir;
  dir.Write("sub/main.prg", "a\r\n");
  SetMode(dir / "sub/main.prg", 0600);
  FoldedNames names(RealDisk());
  SourceRewrite rewrite(names);
  ASSERT_EQ(rewrite.Begin(dir / "sub/main.prg"), 0);
  // Created with the first byte that differs, not before.
  EXPECT_TRUE(TempNames(dir, "sub").empty());
  rewrite.writer().WriteLine("b");
  ASSERT_EQ(rewrite.writer().Flush(), 0);
  const std::vector<std::string> temps = TempNames(dir, "sub");
  ASSERT_EQ(temps.size(), 1u);
  EXPECT_EQ(ModeOf(dir / ("sub/" + temps[0])), AsKept(0600));
  EXPECT_TRUE(TempNames(dir).empty());
}

// Fails the n-th disk operation of a complete rewrite, for every n, and checks
// that the source always holds complete content and nothing is left behind.
class RewriteFaultTest : public ::testing::TestWithParam<bool> {
 protected:
  // Without hard links the backup is a copy instead of a link.
  bool hard_links() const { return GetParam(); }
};

struct Operation {
  DiskOp op;
  std::string path;
};

TEST_P(RewriteFaultTest, EveryFailedOperationLeavesSourceAndBackupIntact) {
  // Large enough for several reads and writes.
  const std::string old_source = Lines(6000, false);
  const std::string new_source = Lines(6000, true);
  const std::string old_backup = "older backup\r\n";

  auto prepare = [&](const TempDir& dir) {
    dir.Write("main.prg", old_source);
    dir.Write("main.bak", old_backup);
    SetMode(dir / "main.prg", 0640);
  };

  // A clean run first: how many operations, and which.
  std::vector<Operation> trace;
  {
    TempDir dir;
    prepare(dir);
    // Wrapped as a Disk: a FaultyDisk given a FaultyDisk would copy it.
    FaultyDisk no_links(RealDisk());
    if (!hard_links())
      no_links.FailWhen([](DiskOp op, const std::string&) { return op == DiskOp::kLink; }, EXDEV);
    FaultyDisk counting(static_cast<Disk&>(no_links));
    // The predicate sees every operation (Link and Rename once per path).
    counting.FailWhen(
        [&](DiskOp op, const std::string& path) {
          if (trace.size() < counting.operations()) trace.push_back({op, path});
          return false;
        },
        EIO);
    ASSERT_EQ(RewriteWithPrefix(counting, dir / "main.prg"), 0);
    ASSERT_TRUE(Holds(dir, "main.prg", new_source));
    ASSERT_TRUE(Holds(dir, "main.bak", old_source));
    EXPECT_EQ(ModeOf(dir / "main.bak"), AsKept(0640));
  }
  ASSERT_GT(trace.size(), 10u);
  size_t final_rename = 0;
  size_t backup_replaced = 0;  // the rename over the older backup
  size_t source_opened = 0;
  for (size_t i = 0; i < trace.size(); ++i) {
    if (trace[i].op == DiskOp::kRename) {
      if (backup_replaced == 0) backup_replaced = i + 1;
      final_rename = i + 1;
    }
    if (trace[i].op == DiskOp::kOpenRead && source_opened == 0) source_opened = i + 1;
  }
  // Only the source's closing, which releases its lock, follows the final
  // rename, where a file can be renamed over an open one.
  ASSERT_EQ(final_rename + (kReplacesOpenFiles ? 1 : 0), trace.size());
  if (kReplacesOpenFiles) {
    ASSERT_EQ(trace.back().op, DiskOp::kClose);
  }
  ASSERT_LT(backup_replaced, final_rename);
  ASSERT_GT(source_opened, 0u);

  for (size_t n = 1; n <= trace.size(); ++n) {
    const Operation& failing = trace[n - 1];
    SCOPED_TRACE("operation " + std::to_string(n) + ": " + DiskOpName(failing.op) + " " +
                 failing.path);
    TempDir dir;
    prepare(dir);
    FaultyDisk no_links(RealDisk());
    if (!hard_links())
      no_links.FailWhen([](DiskOp op, const std::string&) { return op == DiskOp::kLink; }, EXDEV);
    FaultyDisk faulty(static_cast<Disk&>(no_links));
    faulty.FailNth(n, EIO);
    const int error = RewriteWithPrefix(faulty, dir / "main.prg");
    EXPECT_TRUE(faulty.fired());
    EXPECT_TRUE(TempNames(dir).empty());
    // The search for the backup's spelling, before the source is opened,
    // falls back on another way to the same name when one of its looks fails.
    const bool spelling_search =
        n < source_opened && failing.path != dir / "main.prg" &&
        (failing.op == DiskOp::kLinkStat || failing.op == DiskOp::kListDirectory);
    // The new content is in place: the source's closing cannot undo that.
    if ((spelling_search && error == 0) || n > final_rename) {
      EXPECT_EQ(error, 0);
      EXPECT_TRUE(Holds(dir, "main.prg", new_source));
      EXPECT_TRUE(Holds(dir, "main.bak", old_source));
      EXPECT_EQ(dir.List(), (std::vector<std::string>{"main.bak", "main.prg"}));
      continue;
    }
    EXPECT_NE(error, 0);
    EXPECT_TRUE(Holds(dir, "main.prg", old_source));
    EXPECT_EQ(ModeOf(dir / "main.prg"), AsKept(0640));
    // Only the last steps come after the backup was replaced.
    EXPECT_TRUE(Holds(dir, "main.bak", n > backup_replaced ? old_source : old_backup));
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"main.bak", "main.prg"}));
  }
}

INSTANTIATE_TEST_SUITE_P(LinkOrCopy, RewriteFaultTest, ::testing::Bool(),
                         [](const auto& param_info) {
                           return param_info.param ? "HardLink" : "Copy";
                         });

// Link errors that mean the file system has no hard links: the backup is a
// copy. Any other link error is a failure.
TEST(SourceRewriteTest, BackupIsCopiedWhereHardLinksAreUnsupported) {
  const struct {
    int link_error;
    bool copied;
  } cases[] = {{EPERM, true},  {EXDEV, true}, {EMLINK, true},  {ENOTSUP, true}, {EOPNOTSUPP, true},
               {ENOSYS, true}, {EIO, false},  {EACCES, false}, {ENOSPC, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link_error);
    TempDir dir;
    dir.Write("main.prg", Lines(2, false));
    SetMode(dir / "main.prg", 0604);
    FaultyDisk disk(RealDisk());
    disk.FailNthOf(DiskOp::kLink, 1, c.link_error);
    const int error = RewriteWithPrefix(disk, dir / "main.prg");
    EXPECT_TRUE(TempNames(dir).empty());
    if (c.copied) {
      EXPECT_EQ(error, 0);
      EXPECT_EQ(dir.Read("main.prg"), Lines(2, true));
      EXPECT_EQ(dir.Read("main.bak"), Lines(2, false));
      EXPECT_EQ(ModeOf(dir / "main.bak"), AsKept(0604));
    } else {
      EXPECT_EQ(error, c.link_error);
      EXPECT_EQ(dir.Read("main.prg"), Lines(2, false));
      EXPECT_FALSE(dir.Exists("main.bak"));
    }
  }
}

TEST(SourceRewriteTest, ReplacesAnOlderBackupUnderItsOwnSpelling) {
  const struct {
    std::string existing;  // "" for none
    std::string expected;
  } cases[] = {{"", "main.bak"},
               {"main.bak", "main.bak"},
               {"MAIN.BAK", "MAIN.BAK"},
               {"Main.Bak", "Main.Bak"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.existing);
    TempDir dir;
    dir.Write("main.prg", Lines(1, false));
    if (!c.existing.empty()) dir.Write(c.existing, "older backup\r\n");
    ASSERT_EQ(RewriteWithPrefix(RealDisk(), dir / "main.prg"), 0);
    EXPECT_EQ(dir.List(), (std::vector<std::string>{c.expected, "main.prg"}));
    EXPECT_EQ(dir.Read(c.expected), Lines(1, false));
  }
}

TEST(SourceRewriteTest, SourcesThatDifferOnlyInExtensionShareOneBackup) {
  TempDir dir;
  dir.Write("a.prg", "prg\r\n");
  dir.Write("a.ch", "ch\r\n");
  ASSERT_EQ(RewriteWithPrefix(RealDisk(), dir / "a.prg"), 0);
  ASSERT_EQ(RewriteWithPrefix(RealDisk(), dir / "a.ch"), 0);
  EXPECT_EQ(dir.Read("a.bak"), "ch\r\n");
  EXPECT_EQ(dir.Read("a.prg"), "Xprg\r\n");
  EXPECT_EQ(dir.Read("a.ch"), "Xch\r\n");
}

TEST(SourceRewriteTest, BackupThatIsAnotherNameOfTheSourceIsKept) {
  TempDir dir;
  dir.Write("main.prg", "old\r\n");
  ASSERT_EQ(RealDisk().Link(dir / "main.prg", dir / "main.bak"), 0);
  ASSERT_EQ(RewriteWithPrefix(RealDisk(), dir / "main.prg"), 0);
  EXPECT_EQ(dir.Read("main.prg"), "Xold\r\n");
  EXPECT_EQ(dir.Read("main.bak"), "old\r\n");
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"main.bak", "main.prg"}));
}

TEST(SourceRewriteTest, KeepsPermissionBits) {
  for (uint32_t mode : {0600u, 0644u, 0640u, 0604u, 0664u, 0755u, 0700u, 0620u}) {
    SCOPED_TRACE(mode);
    TempDir dir;
    dir.Write("main.prg", "a\r\n");
    SetMode(dir / "main.prg", mode);
    ASSERT_EQ(RewriteWithPrefix(RealDisk(), dir / "main.prg"), 0);
    EXPECT_EQ(ModeOf(dir / "main.prg"), AsKept(mode));
    EXPECT_EQ(ModeOf(dir / "main.bak"), AsKept(mode));
  }
}

TEST(SourceRewriteTest, KeepsOwnerAndGroupWhereAllowed) {
#ifdef _WIN32
  GTEST_SKIP() << "a new Windows file takes its directory's access rules; no owner is handed over";
#else
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give files away";
  TempDir dir;
  dir.Write("main.prg", "a\r\n");
  ASSERT_EQ(::chown((dir / "main.prg").c_str(), 1234, 5678), 0);
  ASSERT_EQ(RewriteWithPrefix(RealDisk(), dir / "main.prg"), 0);
  struct stat st;
  ASSERT_EQ(::stat((dir / "main.prg").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 1234u);
  EXPECT_EQ(st.st_gid, 5678u);
#endif
}

// Shows every file as owned by another user than the one running the test.
class OtherOwnerDisk final : public ForwardingDisk {
 public:
  using ForwardingDisk::ForwardingDisk;
  int LinkStat(const std::string& path, FileStatus* status) override {
    const int error = inner_.LinkStat(path, status);
    if (error == 0) ++status->uid;
    return error;
  }
};

TEST(SourceRewriteTest, OwnerMayNotChangeIsNoFailure) {
  TempDir dir;
  dir.Write("main.prg", "a\r\n");
  FaultyDisk disk(RealDisk());
  disk.FailNthOf(DiskOp::kChangeOwner, 1, EPERM);
  OtherOwnerDisk other_owner(disk);
  EXPECT_EQ(RewriteWithPrefix(other_owner, dir / "main.prg"), 0);
  EXPECT_TRUE(disk.fired());
  EXPECT_EQ(dir.Read("main.prg"), "Xa\r\n");
}

// The owner and the permission bits are set only where the new file's differ
// from the source's (it is created with the source's permission bits, not
// the set-id and sticky bits), and without an older backup the backup is one
// link.
TEST(SourceRewriteTest, SetsOnlyWhatDiffersAndLinksTheBackupOnce) {
#ifdef _WIN32
  GTEST_SKIP() << "no owner to hand over and no permission bits but the read-only attribute";
#endif
  const struct {
    uint32_t mode;
    bool other_owner;
    bool older_backup;
    int owner_changes, mode_changes, links, renames;
  } cases[] = {
      {0600, false, false, 0, 0, 1, 1},  {0644, false, false, 0, 0, 1, 1},  // created with it
      {01644, false, false, 0, 1, 1, 1},  // a bit that creating does not give
      {0600, true, false, 1, 1, 1, 1},    // a change of owner may clear set-id bits
      {01644, false, true, 0, 1, 1, 2},   // the older backup replaced by a rename
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.mode << " " << c.other_owner << " " << c.older_backup);
    TempDir dir;
    dir.Write("main.prg", "a\r\n");
    SetMode(dir / "main.prg", c.mode);
    if (c.older_backup) dir.Write("main.bak", "older\r\n");
    std::map<DiskOp, int> seen;
    FaultyDisk counting(RealDisk());
    counting.FailWhen(
        [&](DiskOp op, const std::string&) {
          ++seen[op];
          return op == DiskOp::kChangeOwner;  // never given away for real
        },
        EPERM);
    OtherOwnerDisk other_owner(counting);
    Disk& disk = c.other_owner ? static_cast<Disk&>(other_owner) : counting;
    ASSERT_EQ(RewriteWithPrefix(disk, dir / "main.prg"), 0);
    EXPECT_EQ(dir.Read("main.prg"), "Xa\r\n");
    EXPECT_EQ(dir.Read("main.bak"), "a\r\n");
    EXPECT_EQ(ModeOf(dir / "main.prg"), c.mode);
    EXPECT_EQ(seen[DiskOp::kChangeOwner], c.owner_changes);
    EXPECT_EQ(seen[DiskOp::kChangeMode], c.mode_changes);
    // The predicate sees Link and Rename once per path.
    EXPECT_EQ(seen[DiskOp::kLink], 2 * c.links);
    EXPECT_EQ(seen[DiskOp::kRename], 2 * c.renames);
  }
}

// Where the new file's identity is not wanted, one created in the directory
// of the last one with the same permission bits asked for is not looked at:
// it was given the same owner, group and bits. The bits of the source come
// out all the same, the set-id and sticky bits as well.
TEST(SourceRewriteTest, NewFileCreatedLikeTheLastOneIsNotLookedAt) {
  const struct {
    uint32_t second_mode;
    bool identity_wanted;
    int second_fd_stats;  // of the second rewrite: its source's, and its new file's
  } cases[] = {
      {0644, false, 1},   // created like the first
      {0600, false, 2},   // other bits asked for
      {0644, true, 2},    // the identity wanted
      {01644, false, 1},  // asked for as the first; the sticky bit set afterwards
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.second_mode << " " << c.identity_wanted);
    TempDir dir;
    dir.Write("a.prg", "a\r\n");
    dir.Write("b.prg", "b\r\n");
    SetMode(dir / "a.prg", 0644);
    SetMode(dir / "b.prg", c.second_mode);
    int fd_stats = 0;
    FaultyDisk counting(RealDisk());
    counting.FailWhen(
        [&](DiskOp op, const std::string&) {
          if (op == DiskOp::kFdStat) ++fd_stats;
          return false;
        },
        EIO);
    FoldedNames names(counting);
    for (const char* name : {"a.prg", "b.prg"}) {
      fd_stats = 0;
      SourceRewrite rewrite(names);
      rewrite.set_new_identity_wanted(c.identity_wanted);
      ASSERT_EQ(rewrite.Begin(dir / name), 0);
      rewrite.writer().WriteLine("new");
      ASSERT_EQ(rewrite.Commit(), 0);
      if (c.identity_wanted) {
        EXPECT_EQ(rewrite.rewritten().id, StatOf(dir / name).id);
      }
    }
#ifndef _WIN32
    // Windows keeps only the read-only attribute: 0600 asks for what 0644 does.
    EXPECT_EQ(fd_stats, c.second_fd_stats);
#endif
    EXPECT_EQ(dir.Read("b.prg"), "new\r\n");
    EXPECT_EQ(ModeOf(dir / "a.prg"), AsKept(0644));
    EXPECT_EQ(ModeOf(dir / "b.prg"), AsKept(c.second_mode));
  }
}

// A source whose owner write bit is clear is refused, also for root; so is
// one the user may not write, once there is something to write. On Windows
// the bit is the read-only attribute, which root under wine could write all
// the same: the refusal is the rewrite's own.
TEST(SourceRewriteTest, RefusesSourcesThatMayNotBeWritten) {
  const struct {
    uint32_t mode;
    int access_error;  // injected into Access for writing, 0 for none
  } cases[] = {{0444, 0}, {0400, 0}, {0466, 0}, {0000, 0}, {0644, EACCES}, {0644, EROFS}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.access_error));
    TempDir dir;
    dir.Write("main.prg", "a\r\n");
    dir.Write("main.bak", "older\r\n");
    SetMode(dir / "main.prg", c.mode);
    FaultyDisk disk(RealDisk());
    if (c.access_error != 0) disk.FailNthOf(DiskOp::kAccess, 1, c.access_error);
    FoldedNames names(disk);
    SourceRewrite rewrite(names);
    int error = rewrite.Begin(dir / "main.prg");
    if (error == 0) {
      rewrite.writer().WriteLine("b");
      error = rewrite.Commit();
    }
    EXPECT_EQ(error, c.access_error != 0 ? c.access_error : EACCES);
    EXPECT_EQ(rewrite.failed_path(), dir / "main.prg");
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"main.bak", "main.prg"}));
    SetMode(dir / "main.prg", 0644);
    EXPECT_EQ(dir.Read("main.prg"), "a\r\n");
    EXPECT_EQ(dir.Read("main.bak"), "older\r\n");
  }
}

TEST(SourceRewriteTest, RefusesWhatIsNoRegularFile) {
  TempDir dir;
  dir.MakeDir("folder.prg");
  dir.Write("self.bak", "a\r\n");
#ifndef _WIN32
  ASSERT_EQ(::mkfifo((dir / "pipe.prg").c_str(), 0644), 0);
#endif
  // Without symbolic links to make (wine) the link cases are left out.
  const bool links =
      dir.MakeSymlink("missing.prg", "dangling.prg") && dir.MakeSymlink("loop2.prg", "loop1.prg") &&
      dir.MakeSymlink("loop1.prg", "loop2.prg") && dir.MakeSymlink("self.bak", "self.prg");
  const struct {
    std::string name;
    int error;
    bool is_link;
  } cases[] = {{"folder.prg", EISDIR, false},  {"pipe.prg", EINVAL, false},
               {"missing.prg", ENOENT, false}, {"dangling.prg", ENOENT, true},
               {"loop1.prg", ELOOP, true},     {"self.prg", EINVAL, true}};
  const std::vector<std::string> before = dir.List();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.is_link && !links) continue;
#ifdef _WIN32
    if (c.name == "pipe.prg") continue;  // no named pipes among files
#endif
    FoldedNames names(RealDisk());
    SourceRewrite rewrite(names);
    EXPECT_EQ(rewrite.Begin(dir / c.name), c.error);
    EXPECT_FALSE(rewrite.failed_path().empty());
    EXPECT_EQ(dir.List(), before);
  }
  EXPECT_EQ(dir.Read("self.bak"), "a\r\n");
}

TEST(SourceRewriteTest, FollowsSymbolicLinksToTheTarget) {
  const struct {
    std::string link;    // the name given
    std::string target;  // what it finally names, relative to the directory
    std::vector<std::pair<std::string, std::string>> links;  // name, link text
  } cases[] = {
      {"link.prg", "sub/real.prg", {{"link.prg", "sub/real.prg"}}},
      {"a.prg", "sub/real.prg", {{"a.prg", "b.prg"}, {"b.prg", "sub/real.prg"}}},
      // Relative to the directory of the link, not of the first name.
      {"a.prg", "sub/real.prg", {{"a.prg", "sub/b.prg"}, {"sub/b.prg", "real.prg"}}},
      {"abs.prg", "sub/real.prg", {{"abs.prg", "/ABS/sub/real.prg"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    TempDir dir;
    dir.Write("sub/real.prg", "old\r\n");
    for (const auto& [name, text] : c.links) {
      std::string to = text;
      if (to.starts_with("/ABS/")) to = dir.path() + to.substr(4);
      if (!dir.MakeSymlink(to, name)) GTEST_SKIP() << "no symbolic links to make here";
    }
    FoldedNames names(RealDisk());
    SourceRewrite rewrite(names);
    ASSERT_EQ(rewrite.Begin(dir / c.link), 0);
    rewrite.writer().WriteLine("new");
    ASSERT_EQ(rewrite.Commit(), 0);
    EXPECT_EQ(dir.Read(c.target), "new\r\n");
    EXPECT_EQ(dir.Read("sub/real.bak"), "old\r\n");
    EXPECT_FALSE(dir.Exists("link.bak"));
    EXPECT_FALSE(dir.Exists("a.bak"));
    EXPECT_FALSE(dir.Exists("abs.bak"));
    for (const auto& [name, text] : c.links) EXPECT_TRUE(StatOf(dir / name).is_symlink) << name;
    EXPECT_EQ(dir.Read(c.link), "new\r\n");
    EXPECT_TRUE(TempNames(dir).empty());
    EXPECT_TRUE(TempNames(dir, "sub").empty());
  }
}

TEST(SourceRewriteTest, KeepsTheSourceLineEnd) {
  const struct {
    std::string old_text;
    std::string new_text;
  } cases[] = {
      {"a\r\nb\r\n", "Xa\r\nXb\r\n"},
      {"a\nb\n", "Xa\nXb\n"},
      {"a\nb", "Xa\nXb\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.old_text);
    TempDir dir;
    dir.Write("main.prg", c.old_text);
    ASSERT_EQ(RewriteWithPrefix(RealDisk(), dir / "main.prg"), 0);
    EXPECT_EQ(dir.Read("main.prg"), c.new_text);
    EXPECT_EQ(dir.Read("main.bak"), c.old_text);
  }
}

// Ending a rewrite without Commit, explicitly or by an exception that
// unwinds past it, leaves everything as it was.
TEST(SourceRewriteTest, UncommittedRewriteLeavesEverythingAsItWas) {
  enum class End { kAbandon, kDestructor, kOverflow };
  for (End end : {End::kAbandon, End::kDestructor, End::kOverflow}) {
    SCOPED_TRACE(static_cast<int>(end));
    TempDir dir;
    dir.Write("main.prg", Lines(3, false));
    dir.Write("main.bak", "older\r\n");
    try {
      FoldedNames names(RealDisk());
      SourceRewrite rewrite(names);
      ASSERT_EQ(rewrite.Begin(dir / "main.prg"), 0);
      rewrite.writer().WriteLine("half");
      ASSERT_EQ(rewrite.writer().Flush(), 0);
      ASSERT_EQ(TempNames(dir).size(), 1u);
      if (end == End::kAbandon) {
        rewrite.Abandon();
        EXPECT_TRUE(TempNames(dir).empty());
      }
      if (end == End::kOverflow) throw GroupOverflow{};
    } catch (const GroupOverflow&) {
    }
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"main.bak", "main.prg"}));
    EXPECT_EQ(dir.Read("main.prg"), Lines(3, false));
    EXPECT_EQ(dir.Read("main.bak"), "older\r\n");
  }
}

TEST(SourceRewriteTest, ReadErrorIsAFailureNotAShortSource) {
  TempDir dir;
  dir.Write("main.prg", Lines(8000, false));
  FaultyDisk disk(RealDisk());
  disk.FailNthOf(DiskOp::kRead, 2, EIO);
  EXPECT_EQ(RewriteWithPrefix(disk, dir / "main.prg"), EIO);
  EXPECT_TRUE(disk.fired());
  EXPECT_TRUE(Holds(dir, "main.prg", Lines(8000, false)));
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"main.prg"}));
}

// Writes every line of the source back as it was read, then `extra`.
int RewriteUnchanged(SourceRewrite& rewrite, const std::string& path, std::string_view extra = "") {
  const int error = rewrite.Begin(path);
  if (error != 0) return error;
  std::string line;
  while (rewrite.reader().ReadSourceLine(&line) != ReadResult::kEnd)
    rewrite.writer().WriteLine(line);
  rewrite.writer().Write(extra);
  return rewrite.Commit();
}

// Counts every operation by kind and path; fails none.
struct CountingDisk {
  explicit CountingDisk(Disk& inner) : disk(inner) {
    disk.FailWhen(
        [this](DiskOp op, const std::string& path) {
          ++ops[op];
          ++by_path[{op, path}];
          order.push_back(op);
          return false;
        },
        EIO);
  }
  FaultyDisk disk;
  std::map<DiskOp, int> ops;
  std::map<std::pair<DiskOp, std::string>, int> by_path;
  std::vector<DiskOp> order;
};

// A source the reader takes in one block is read once, whether it changes or
// not: its end is known from its size under the lock, and the comparison
// takes the source's bytes from the block in hand.
TEST(SourceRewriteTest, ASourceOfOneBlockIsReadOnce) {
  for (const bool changed : {false, true}) {
    SCOPED_TRACE(changed ? "changed" : "unchanged");
    TempDir dir;
    dir.Write("main.prg", Lines(30, false));
    CountingDisk counting(RealDisk());
    if (changed) {
      ASSERT_EQ(RewriteWithPrefix(counting.disk, dir / "main.prg"), 0);
      EXPECT_EQ(dir.Read("main.prg"), Lines(30, true));
      EXPECT_EQ(dir.Read("main.bak"), Lines(30, false));
    } else {
      FoldedNames names(counting.disk);
      SourceRewrite rewrite(names);
      ASSERT_EQ(RewriteUnchanged(rewrite, dir / "main.prg"), 0);
      EXPECT_TRUE(rewrite.unchanged());
      EXPECT_EQ(dir.List(), std::vector<std::string>{"main.prg"});
    }
    EXPECT_EQ(counting.ops[DiskOp::kRead], 1);
    EXPECT_EQ(counting.ops[DiskOp::kReadAt], 0);
  }
}

// A name the file list found is opened as it is; what it is, is seen under
// the lock: a link is followed from there, anything but a writable regular
// file refused as Begin refuses it.
TEST(SourceRewriteTest, AListedNameIsOpenedAsItIsAndLookedAtUnderTheLock) {
  TempDir dir;
  dir.Write("plain.prg", "a\r\n");
  dir.Write("sub/target.prg", "b\r\n");
  dir.Write("readonly.prg", "c\r\n");
  SetMode(dir / "readonly.prg", 0444);
  dir.MakeDir("folder.prg");
  const bool links = dir.MakeSymlink("sub/target.prg", "link.prg");
  const struct {
    const char* name;
    int error;
    const char* rewritten;  // the file that holds the new content
    bool is_link;
  } cases[] = {{"plain.prg", 0, "plain.prg", false},
               {"link.prg", 0, "sub/target.prg", true},
               {"readonly.prg", EACCES, nullptr, false},
               {"folder.prg", EISDIR, nullptr, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.is_link && !links) continue;
#ifdef _WIN32
    // A directory cannot be opened as a file there: the open says so.
    if (c.error == EISDIR) continue;
#endif
    const std::string before = c.rewritten == nullptr ? "" : dir.Read(c.rewritten);
    CountingDisk counting(RealDisk());
    FoldedNames names(counting.disk);
    // As the file list leaves it.
    ASSERT_EQ(names.List(dir / ""), 0);
    counting.order.clear();
    SourceRewrite rewrite(names);
    const int error = rewrite.BeginListed(dir / c.name);
    ASSERT_EQ(error, c.error);
    ASSERT_FALSE(counting.order.empty());
    // Nothing looked at before the name is opened.
    EXPECT_EQ(counting.order.front(), DiskOp::kOpenRead);
    if (error != 0) {
      EXPECT_EQ(rewrite.failed_path(), dir / c.name);
      continue;
    }
    std::string line;
    while (rewrite.reader().ReadSourceLine(&line) != ReadResult::kEnd)
      rewrite.writer().WriteLine("X" + line);
    ASSERT_EQ(rewrite.Commit(), 0);
    EXPECT_EQ(dir.Read(c.rewritten), "X" + before);
    EXPECT_EQ(dir.Read(std::string(c.rewritten, std::strlen(c.rewritten) - 4) + ".bak"), before);
  }
#ifndef _WIN32
  EXPECT_EQ(ModeOf(dir / "readonly.prg"), 0444u);
#endif
}

// Where the directory's listing is kept, the backup is not looked at before
// it is made: without one it is linked under its name at once, an older one
// is replaced at once.
TEST(SourceRewriteTest, ABackupTheListingKnowsIsNotLookedAtFirst) {
  for (const bool older_backup : {false, true}) {
    SCOPED_TRACE(older_backup ? "older backup" : "no backup");
    TempDir dir;
    dir.Write("main.prg", "a\r\n");
    if (older_backup) dir.Write("main.bak", "older\r\n");
    CountingDisk counting(RealDisk());
    FoldedNames names(counting.disk);
    ASSERT_EQ(names.List(dir / ""), 0);
    SourceRewrite rewrite(names);
    ASSERT_EQ(rewrite.BeginListed(dir / "main.prg"), 0);
    rewrite.writer().WriteLine("b");
    ASSERT_EQ(rewrite.Commit(), 0);
    EXPECT_EQ(dir.Read("main.prg"), "b\r\n");
    EXPECT_EQ(dir.Read("main.bak"), "a\r\n");
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"main.bak", "main.prg"}));
    EXPECT_EQ((counting.by_path[{DiskOp::kLinkStat, dir / "main.bak"}]), 0);
    // The predicate sees Link once per path.
    EXPECT_EQ((counting.by_path[{DiskOp::kLink, dir / "main.bak"}]), older_backup ? 0 : 1);
  }
}

// New content equal to the old (or only completing the last line's line end)
// is not put in place: no backup, the older one kept, the source's file and
// modification time untouched, no temporary file. Anything more is written.
TEST(SourceRewriteTest, ContentThatStaysTheSameIsNotPutInPlace) {
  const std::string large = Lines(6000, false);  // compared in several pieces
  std::string large_changed_at_end = large;
  large_changed_at_end.back() = '!';
  const struct {
    const char* name;
    std::string source;
    std::string extra;  // written after the lines read
    bool unchanged;
    std::string result;  // the source afterwards
  } cases[] = {
      {"CR LF lines", "a\r\nb\r\n", "", true, "a\r\nb\r\n"},
      {"last line without line end", "a\r\nb", "", true, "a\r\nb"},
      {"last line ending in CR alone", "a\r\nb\r", "", true, "a\r\nb\r"},
      {"LF lines", "a\nb\n", "", true, "a\nb\n"},
      {"LF file whose last line has no line end", "a\nb", "", true, "a\nb"},
      {"empty source", "", "", true, ""},
      {"larger than the pieces compared", large, "", true, large},
      {"one more line", "a\r\nb\r\n", "c\r\n", false, "a\r\nb\r\nc\r\n"},
      {"line end and more after a last line without one", "a\r\nb", "\r\n", false,
       "a\r\nb\r\n\r\n"},
      {"an empty line after the source", "a\r\n", "\r\n", false, "a\r\n\r\n"},
      {"a byte more in an LF file", "a\n", "b", false, "a\nb"},
      // The equal part, beyond the first piece, is copied when the difference comes.
      {"a line more after the pieces compared", large, "c\r\n", false, large + "c\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("main.prg", c.source);
    dir.Write("main.bak", "older\r\n");
    const std::string path = dir / "main.prg";
    // An old time, so that a rewrite could not keep it by chance.
    test::SetModificationTime(path, int64_t{1000000000} * 1000000000);
    const FileStatus before = StatOf(path);
    // Nothing to change creates nothing: it succeeds where nothing could be.
    FaultyDisk disk(RealDisk());
    if (c.unchanged)
      disk.FailWhen([](DiskOp op, const std::string&) { return op == DiskOp::kCreateExclusive; },
                    EROFS);
    FoldedNames names(disk);
    SourceRewrite rewrite(names);
    ASSERT_EQ(RewriteUnchanged(rewrite, path, c.extra), 0);
    EXPECT_FALSE(disk.fired());
    EXPECT_EQ(rewrite.unchanged(), c.unchanged);
    EXPECT_TRUE(Holds(dir, "main.prg", c.result));
    EXPECT_TRUE(TempNames(dir).empty());
    const FileStatus after = StatOf(path);
    if (c.unchanged) {
      EXPECT_EQ(dir.Read("main.bak"), "older\r\n");
      EXPECT_EQ(after.id, before.id);
      EXPECT_EQ(after.mtime_ns, before.mtime_ns);
      EXPECT_EQ(rewrite.rewritten().id.index, rewrite.original().id.index);
      EXPECT_EQ(rewrite.rewritten().id.volume, rewrite.original().id.volume);
    } else {
      EXPECT_TRUE(Holds(dir, "main.bak", c.source));
      EXPECT_NE(after.id, before.id);
      EXPECT_EQ(rewrite.rewritten().id, after.id);
    }
  }
}

// Reading the source back for the comparison (the part its reader has moved
// past, in a source of several blocks) is a file operation like any other:
// when it fails, the rewrite fails and nothing is touched.
TEST(SourceRewriteTest, FailedComparisonReadLeavesEverythingAsItWas) {
  TempDir dir;
  const std::string source = Lines(40000, false);
  dir.Write("main.prg", source);
  dir.Write("main.bak", "older\r\n");
  FaultyDisk disk(RealDisk());
  // The line end is decided without ReadAt here: the only one is the comparison's.
  disk.FailWhen([](DiskOp op, const std::string&) { return op == DiskOp::kReadAt; }, EIO);
  FoldedNames names(disk);
  SourceRewrite rewrite(names);
  EXPECT_EQ(RewriteUnchanged(rewrite, dir / "main.prg"), EIO);
  EXPECT_TRUE(disk.fired());
  EXPECT_TRUE(Holds(dir, "main.prg", source));
  EXPECT_EQ(dir.Read("main.bak"), "older\r\n");
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"main.bak", "main.prg"}));
}

// Another program changes the source after it was read: the rewrite is
// abandoned with kChangedMeanwhile and that program's content stays.
TEST(SourceRewriteTest, SourceChangedByAnotherProgramIsLeftToIt) {
  using Change = test::FileFaultDisk::Change;
  const struct {
    const char* name;
    DiskOp when;  // the question at the first difference, after reading, or the backup's link
    Change how;
    const char* content;
    bool older_backup_kept;
  } cases[] = {
      {"saved in place after reading", DiskOp::kAccess, Change::kInPlace, "edited\r\n", true},
      {"saved in place, same size", DiskOp::kAccess, Change::kInPlace, "line 9\r\n", true},
      {"replaced by an editor", DiskOp::kAccess, Change::kReplaced, "edited\r\n", true},
      {"removed", DiskOp::kAccess, Change::kRemoved, "", true},
      // The backup is made from the changed file; the final check still finds it.
      {"replaced while the backup is made", DiskOp::kLink, Change::kReplaced, "edited\r\n", false},
      {"saved in place while the backup is made", DiskOp::kLink, Change::kInPlace, "edited\r\n",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
#ifdef _WIN32
    // Windows refuses to replace a name whose file is open: an editor cannot
    // save so while the source is being read.
    if (c.when == DiskOp::kAccess && c.how == Change::kReplaced) continue;
#endif
    TempDir dir;
    dir.Write("main.prg", "line 0\r\n");
    dir.Write("main.bak", "older\r\n");
    test::FileFaultDisk disk;
    disk.ChangeBefore(c.when, "main.prg", c.content, c.how);
    EXPECT_EQ(RewriteWithPrefix(disk, dir / "main.prg"), kChangedMeanwhile);
    EXPECT_TRUE(disk.changed());
    EXPECT_TRUE(TempNames(dir).empty());
    if (c.how == Change::kRemoved) {
      EXPECT_FALSE(dir.Exists("main.prg"));
    } else {
      EXPECT_EQ(dir.Read("main.prg"), c.content);
    }
    if (c.older_backup_kept) {
      EXPECT_EQ(dir.Read("main.bak"), "older\r\n");
    }
  }
}

// Without an older backup the source's name is linked as the backup first
// and looked at right after: a change found then takes that new backup away
// again, so the directory holds only the other program's change (a source
// removed makes the link fail, which is that change as well), whether the
// listing told that there was no backup or the name was looked for.
TEST(SourceRewriteTest, ChangeFoundAfterTheFirstBackupLeavesNoBackup) {
  using Change = test::FileFaultDisk::Change;
  const struct {
    const char* name;
    Change how;
    bool listed;  // the directory's listing is kept before the rewrite
  } cases[] = {
      {"replaced, listed", Change::kReplaced, true},
      {"saved in place, listed", Change::kInPlace, true},
      {"replaced, looked for", Change::kReplaced, false},
      {"saved in place, looked for", Change::kInPlace, false},
      {"removed, listed", Change::kRemoved, true},
      {"removed, looked for", Change::kRemoved, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("main.prg", "line 0\r\n");
    test::FileFaultDisk disk;
    disk.ChangeBefore(DiskOp::kLink, "main.prg", "edited\r\n", c.how);
    FoldedNames names(disk);
    if (c.listed) {
      ASSERT_EQ(names.List(dir / ""), 0);
    }
    SourceRewrite rewrite(names);
    ASSERT_EQ(rewrite.Begin(dir / "main.prg"), 0);
    rewrite.writer().WriteLine("new");
    EXPECT_EQ(rewrite.Commit(), kChangedMeanwhile);
    EXPECT_TRUE(disk.changed());
    if (c.how == Change::kRemoved) {
      EXPECT_EQ(dir.List(), std::vector<std::string>{});
    } else {
      EXPECT_EQ(dir.List(), (std::vector<std::string>{"main.prg"}));
      EXPECT_EQ(dir.Read("main.prg"), "edited\r\n");
    }
  }
}

// A backup that became another name of the source just before it is renamed
// into place (a concurrent run made it): the rename succeeds and does
// nothing, and the temporary name must not stay behind.
class BackupLinkedMeanwhileDisk : public ForwardingDisk {
 public:
  BackupLinkedMeanwhileDisk(Disk& inner, std::string source, std::string backup)
      : ForwardingDisk(inner), source_(std::move(source)), backup_(std::move(backup)) {}
  int Rename(const std::string& from, const std::string& to) override {
    if (to == backup_ && !done_) {
      done_ = true;
      inner_.Unlink(backup_);
      EXPECT_EQ(inner_.Link(source_, backup_), 0);
    }
    return ForwardingDisk::Rename(from, to);
  }

 private:
  std::string source_;
  std::string backup_;
  bool done_ = false;
};

TEST(SourceRewriteTest, NoTemporaryNameRemainsAfterARenameThatDidNothing) {
  TempDir dir;
  dir.Write("main.prg", "old\r\n");
  dir.Write("main.bak", "older\r\n");
  BackupLinkedMeanwhileDisk disk(RealDisk(), dir / "main.prg", dir / "main.bak");
  ASSERT_EQ(RewriteWithPrefix(disk, dir / "main.prg"), 0);
  EXPECT_EQ(dir.Read("main.prg"), "Xold\r\n");
  EXPECT_EQ(dir.Read("main.bak"), "old\r\n");
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"main.bak", "main.prg"}));
}

// A source that the line rule would not give back byte for byte ends its
// reading with a refusal, which Commit returns: nothing is touched.
TEST(SourceRewriteTest, SourceTheLineRuleWouldChangeIsRefused) {
  const struct {
    const char* name;
    std::string source;
    int failure;
    uint64_t line;
  } cases[] = {
      {"CR followed by another byte", "a\r\nb\rc\r\n", kCrWithoutLf, 2},
      {"lines ending in CR alone", "a\rb\rc\r", kCrWithoutLf, 1},
      {"NUL byte", std::string("a\r\nb\r\nc\0d\r\n", 10), kNulByte, 3},
      {"NUL byte in an LF file", std::string("a\n\0\n", 4), kNulByte, 2},
      {"LF without CR among CR LF lines", "a\r\nb\nc\r\n", kBareLf, 2},
      {"LF before the first CR", "a\nb\r\n", kBareLf, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("main.prg", c.source);
    FoldedNames names(RealDisk());
    SourceRewrite rewrite(names);
    ASSERT_EQ(rewrite.Begin(dir / "main.prg"), 0);
    std::string line;
    while (rewrite.reader().ReadSourceLine(&line) != ReadResult::kEnd)
      rewrite.writer().WriteLine(line);
    EXPECT_EQ(rewrite.reader().error(), c.failure);
    EXPECT_EQ(rewrite.reader().error_line(), c.line);
    EXPECT_EQ(rewrite.Commit(), c.failure);
    EXPECT_EQ(dir.Read("main.prg"), c.source);
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"main.prg"}));
  }
}

TEST(SourceRewriteTest, TakesAnotherNameWhenTheTemporaryNameIsTaken) {
  TempDir dir;
  dir.Write("main.prg", "a\r\n");
  FaultyDisk disk(RealDisk());
  disk.FailNthOf(DiskOp::kCreateExclusive, 1, EEXIST);
  EXPECT_EQ(RewriteWithPrefix(disk, dir / "main.prg"), 0);
  EXPECT_TRUE(disk.fired());
  EXPECT_EQ(dir.Read("main.prg"), "Xa\r\n");
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"main.bak", "main.prg"}));
}

// A termination signal during a rewrite removes the temporary file and still
// ends the process by that signal; a signal ignored from the start stays
// ignored.
TEST(SourceRewriteSignalTest, SignalRemovesTemporaryFileAndEndsTheProcess) {
#ifdef _WIN32
  GTEST_SKIP() << "no signals on Windows; tests/windows/console_events_test.cc sends Ctrl-C";
#else
  const struct {
    int signal_number;
    bool ignored_before;
  } cases[] = {{SIGTERM, false}, {SIGINT, false}, {SIGHUP, false},
               {SIGQUIT, false}, {SIGHUP, true},  {SIGINT, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.signal_number) + (c.ignored_before ? " ignored" : ""));
    TempDir dir;
    dir.Write("main.prg", Lines(3, false));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const struct rlimit no_core = {0, 0};
      ::setrlimit(RLIMIT_CORE, &no_core);
      if (c.ignored_before) ::signal(c.signal_number, SIG_IGN);
      InstallRewriteSignalCleanup();
      FoldedNames names(RealDisk());
      SourceRewrite rewrite(names);
      if (rewrite.Begin(dir / "main.prg") != 0) ::_exit(10);
      rewrite.writer().WriteLine("half");
      rewrite.writer().Flush();
      if (TempNames(dir).size() != 1) ::_exit(11);
      ::raise(c.signal_number);
      ::_exit(TempNames(dir).size() == 1 ? 0 : 12);  // survived: still in the middle
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (c.ignored_before) {
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 0);
    } else {
      ASSERT_TRUE(WIFSIGNALED(status)) << status;
      EXPECT_EQ(WTERMSIG(status), c.signal_number);
    }
    // The ignoring child ended with _exit, so its temporary file stays; the
    // others must have removed theirs.
    EXPECT_EQ(TempNames(dir).size(), c.ignored_before ? 1u : 0u);
    EXPECT_EQ(dir.Read("main.prg"), Lines(3, false));
    EXPECT_FALSE(dir.Exists("main.bak"));
  }
#endif
}

// A termination while one is held back (the backup and the rename) takes
// effect at the release: the temporary files go, and the process ends by the
// signal. Holding costs no system call.
TEST(SourceRewriteSignalTest, HeldTerminationTakesEffectAtTheRelease) {
#ifdef _WIN32
  GTEST_SKIP() << "no signals on Windows; tests/windows/console_events_test.cc sends Ctrl-C";
#else
  TempDir dir;
  const std::string temp = dir / ".vox-held";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const struct rlimit no_core = {0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    InstallRewriteSignalCleanup();
    dir.Write(".vox-held", "");
    int slot = RegisterTemp(temp);
    if (slot < 0) ::_exit(10);
    HoldTermination();
    ::raise(SIGTERM);
    // Still here, the temporary file too.
    dir.Write("held", "");
    if (!dir.Exists(".vox-held")) ::_exit(11);
    ReleaseTermination();
    ::_exit(12);  // survived the release
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_TRUE(dir.Exists("held"));
  EXPECT_FALSE(dir.Exists(".vox-held"));
#endif
}

}  // namespace
}  // namespace vox
