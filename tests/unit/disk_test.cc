/*
 * Exercises the Disk that RealDisk() returns against real files, links, pipes and directories.
 * Operations that can fail return 0 or an errno value and hand their results back through
 * pointers, so the tests assert the steps that later lines depend on and compare exact codes for
 * refusals. Where they can, the checks go round the Disk, through TempDir, ReadFile or plain POSIX
 * calls, so that its answer is held against a second view. Tests that change signal handling or
 * process limits must put them back, because those settings outlive the test. The last test needs
 * no disk and checks the names of operation kinds.
 */
#include "disk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <string>
#include <vector>

#include "intercepting_disk.h"
#include "temp_dir.h"

namespace vox {
namespace {

using test::ReadFile;
using test::TempDir;

// GoogleTest builds a new fixture object for each test, so tmp_ starts out fresh and file names
// can repeat between tests. disk_ is only a reference to what RealDisk() returns.
class RealDiskTest : public ::testing::Test {
 protected:
  Disk& disk_ = RealDisk();
  TempDir tmp_;
};

TEST_F(RealDiskTest, CreateExclusiveWritesAndRefusesAnExistingName) {
  Fd fd = -1;
  ASSERT_EQ(disk_.CreateExclusive(tmp_ / "new.prg", 0600, &fd), 0);
  // The length is given by the caller, here 5 for "abc" plus CR and LF. Reading the same five
  // bytes back shows that line ends are not translated.
  ASSERT_EQ(disk_.Write(fd, "abc\r\n", 5), 0);
  ASSERT_EQ(disk_.Close(fd), 0);
  EXPECT_EQ(ReadFile(tmp_ / "new.prg"), "abc\r\n");

  // Both later creations must fail, so this variable never holds a descriptor that would need
  // closing.
  Fd again = -1;
  EXPECT_EQ(disk_.CreateExclusive(tmp_ / "new.prg", 0600, &again), EEXIST);
  EXPECT_EQ(ReadFile(tmp_ / "new.prg"), "abc\r\n");  // not cut to length zero
  EXPECT_EQ(disk_.CreateExclusive(tmp_ / "missing/new.prg", 0600, &again), ENOENT);
}

TEST_F(RealDiskTest, CreatedDescriptorsAreClosedOnExec) {
  tmp_.Write("src.prg", "x");
  Fd read_fd = -1;
  Fd write_fd = -1;
  ASSERT_EQ(disk_.OpenRead(tmp_ / "src.prg", &read_fd), 0);
  ASSERT_EQ(disk_.CreateExclusive(tmp_ / "out.prg", 0600, &write_fd), 0);
  // Close-on-exec belongs to the descriptor and is read with F_GETFD, whereas the access mode
  // comes from F_GETFL. The access mode is a small field rather than a set of flags, so it has to
  // be masked with O_ACCMODE and compared as a whole.
  EXPECT_NE(::fcntl(read_fd, F_GETFD) & FD_CLOEXEC, 0);
  EXPECT_NE(::fcntl(write_fd, F_GETFD) & FD_CLOEXEC, 0);
  EXPECT_EQ(::fcntl(read_fd, F_GETFL) & O_ACCMODE, O_RDONLY);
  EXPECT_EQ(::fcntl(write_fd, F_GETFL) & O_ACCMODE, O_WRONLY);
  EXPECT_EQ(disk_.Close(read_fd), 0);
  EXPECT_EQ(disk_.Close(write_fd), 0);
}

TEST_F(RealDiskTest, ReadsToTheEndAndReportsMissingFiles) {
  // Larger than the buffer on purpose: if reads fill it, 24 of them give 98304 bytes, one more
  // gives the last 1696, and the next reports the end.
  const std::string content(100000, 'q');
  tmp_.Write("big.prg", content);
  Fd fd = -1;
  ASSERT_EQ(disk_.OpenRead(tmp_ / "big.prg", &fd), 0);
  std::string read_back;
  std::vector<char> buffer(4096);
  for (;;) {
    size_t got = 0;
    ASSERT_EQ(disk_.Read(fd, buffer.data(), buffer.size(), &got), 0);
    // Success with a count of zero means the end of the file. A short count does not, so the loop
    // appends just the bytes it got and asks again.
    if (got == 0) break;
    read_back.append(buffer.data(), got);
  }
  EXPECT_EQ(read_back, content);
  EXPECT_EQ(disk_.Close(fd), 0);
  EXPECT_EQ(disk_.OpenRead(tmp_ / "none.prg", &fd), ENOENT);
}

TEST_F(RealDiskTest, ReadAtReadsFromTheOffsetAndRefusesPipes) {
  tmp_.Write("f.prg", "0123456789");
  Fd fd = -1;
  ASSERT_EQ(disk_.OpenRead(tmp_ / "f.prg", &fd), 0);
  char buffer[16];
  size_t got = 0;
  // The arguments after the buffer are count and offset: 4 bytes from offset 3 are "3456".
  ASSERT_EQ(disk_.ReadAt(fd, buffer, 4, 3, &got), 0);
  EXPECT_EQ(std::string(buffer, got), "3456");
  // Sixteen bytes are asked for with two left after offset 8. That is a short count with success,
  // and an offset equal to the file size, as in the next call, gives zero bytes, also with
  // success.
  ASSERT_EQ(disk_.ReadAt(fd, buffer, sizeof buffer, 8, &got), 0);
  EXPECT_EQ(std::string(buffer, got), "89");
  ASSERT_EQ(disk_.ReadAt(fd, buffer, sizeof buffer, 10, &got), 0);
  EXPECT_EQ(got, 0u);
  // The position for Read is not moved by ReadAt.
  ASSERT_EQ(disk_.Read(fd, buffer, 2, &got), 0);
  EXPECT_EQ(std::string(buffer, got), "01");
  disk_.Close(fd);

  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  // A pipe has no offsets, hence ESPIPE. The pipe is empty and its write end is still open, so an
  // ordinary read here would block instead of returning.
  EXPECT_EQ(disk_.ReadAt(pipe_fds[0], buffer, 1, 0, &got), ESPIPE);
  ::close(pipe_fds[0]);
  ::close(pipe_fds[1]);
}

// A file size limit cuts a large write short; the loop must go on and then
// report the refusal instead of claiming success.
TEST_F(RealDiskTest, WriteGoesOnAfterAShortWriteAndReportsTheFailure) {
  struct sigaction ignore {
  }, previous{};
  // The default action of SIGXFSZ ends the process. With the signal ignored, a write beyond the
  // limit fails with EFBIG, which is what the test wants to see.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previous);
  rlimit old_limit;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);

  Fd fd = -1;
  ASSERT_EQ(disk_.CreateExclusive(tmp_ / "limited", 0600, &fd), 0);
  const std::string data(10000, 'w');
  rlimit limit = old_limit;
  // Lowering just the soft limit lets an unprivileged process raise it again afterwards; a lowered
  // hard limit could not be undone.
  limit.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  // The result is kept and checked after the clean-up. The limit and the signal setting hold for
  // the whole process, so a failing assertion here would leave them in force for later tests.
  const int error = disk_.Write(fd, data.data(), data.size());
  setrlimit(RLIMIT_FSIZE, &old_limit);
  sigaction(SIGXFSZ, &previous, nullptr);
  disk_.Close(fd);

  EXPECT_EQ(error, EFBIG);
  // Of the 10000 bytes the first 4096 fit below the limit and stay in the file. The attempt to
  // write the rest, starting at offset 4096, is the one that is refused.
  EXPECT_EQ(ReadFile(tmp_ / "limited"), data.substr(0, 4096));
}

TEST_F(RealDiskTest, WriteToAClosedPipeIsAnError) {
  struct sigaction ignore {
  }, previous{};
  // SIGPIPE would end the test process by default; ignored, it leaves the write to fail with
  // EPIPE.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &previous);
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  ::close(pipe_fds[0]);
  EXPECT_EQ(disk_.Write(pipe_fds[1], "x", 1), EPIPE);
  ::close(pipe_fds[1]);
  sigaction(SIGPIPE, &previous, nullptr);
}

TEST_F(RealDiskTest, ListDirectoryGivesEveryNameButDotAndDotDot) {
  tmp_.Write("b.prg", "");
  tmp_.Write(".hidden", "");
  // Names that merely begin with points must survive, so a filter that looked at the first
  // character or two would be caught by ".hidden" and "..x".
  tmp_.Write("..x", "");
  tmp_.MakeDir("sub");
  std::vector<std::string> names;
  ASSERT_EQ(disk_.ListDirectory(tmp_.path(), &names), 0);
  // A directory is read in no particular order, so the names are sorted before the comparison. In
  // byte order the point comes before letters, which puts "..x" ahead of ".hidden".
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"..x", ".hidden", "b.prg", "sub"}));

  ASSERT_EQ(disk_.ListDirectory(tmp_ / "sub", &names), 0);
  EXPECT_TRUE(names.empty());  // earlier contents replaced
  EXPECT_EQ(disk_.ListDirectory(tmp_ / "none", &names), ENOENT);
  EXPECT_EQ(disk_.ListDirectory(tmp_ / "b.prg", &names), ENOTDIR);

  // Packed: the same names, each followed by a NUL byte.
  std::string packed = "earlier";
  // The string is not empty beforehand. Were the names appended to it, the first one unpacked
  // would begin with "earlier" and the comparison would fail.
  ASSERT_EQ(disk_.ListDirectoryPacked(tmp_.path(), &packed), 0);
  std::vector<std::string> unpacked;
  // `at` is the start of a name and `end` its NUL. For "b.prg" at 0 the NUL is at 5 and the next
  // name starts at 6. A last name without its NUL fails the assertion instead of being accepted.
  for (size_t at = 0; at < packed.size();) {
    const size_t end = packed.find('\0', at);
    ASSERT_NE(end, std::string::npos);
    unpacked.emplace_back(packed, at, end - at);
    at = end + 1;
  }
  std::sort(unpacked.begin(), unpacked.end());
  EXPECT_EQ(unpacked, (std::vector<std::string>{"..x", ".hidden", "b.prg", "sub"}));
  ASSERT_EQ(disk_.ListDirectoryPacked(tmp_ / "sub", &packed), 0);
  EXPECT_TRUE(packed.empty());
  EXPECT_EQ(disk_.ListDirectoryPacked(tmp_ / "none", &packed), ENOENT);
}

TEST_F(RealDiskTest, StatFollowsLinksAndLinkStatDoesNot) {
  tmp_.Write("file.prg", "12345");
  // A relative link target is resolved from the directory that holds the link, so it is given
  // without the temporary path.
  ASSERT_EQ(::symlink("file.prg", (tmp_ / "link").c_str()), 0);
  ASSERT_EQ(::symlink("none", (tmp_ / "dangling").c_str()), 0);

  FileStatus followed, link, file;
  ASSERT_EQ(disk_.Stat(tmp_ / "link", &followed), 0);
  ASSERT_EQ(disk_.LinkStat(tmp_ / "link", &link), 0);
  ASSERT_EQ(disk_.LinkStat(tmp_ / "file.prg", &file), 0);
  EXPECT_TRUE(followed.is_regular);
  EXPECT_FALSE(followed.is_symlink);
  EXPECT_EQ(followed.size, 5u);
  // Volume and index together identify a file. Stat through the link must give the identity of
  // file.prg, while LinkStat gives the link's own index.
  EXPECT_EQ(followed.id.index, file.id.index);
  EXPECT_EQ(followed.id.volume, file.id.volume);
  EXPECT_TRUE(link.is_symlink);
  EXPECT_FALSE(link.is_regular);
  EXPECT_NE(link.id.index, file.id.index);

  FileStatus status;
  // Following a dangling link finds nothing, but the link itself can still be examined.
  EXPECT_EQ(disk_.Stat(tmp_ / "dangling", &status), ENOENT);
  EXPECT_EQ(disk_.LinkStat(tmp_ / "dangling", &status), 0);
  ASSERT_EQ(disk_.Stat(tmp_.path(), &status), 0);
  EXPECT_TRUE(status.is_directory);
  EXPECT_FALSE(status.is_regular);
}

TEST_F(RealDiskTest, FdStatAndModeAndLinks) {
  Fd fd = -1;
  ASSERT_EQ(disk_.CreateExclusive(tmp_ / "f", 0600, &fd), 0);
  ASSERT_EQ(disk_.Write(fd, "abc", 3), 0);
  ASSERT_EQ(disk_.ChangeMode(fd, 0640), 0);
  FileStatus status;
  ASSERT_EQ(disk_.FdStat(fd, &status), 0);
  // The mask drops the file type bits and keeps the permissions with the set-id and sticky bits.
  EXPECT_EQ(status.mode & 07777, 0640u);
  EXPECT_EQ(status.size, 3u);
  EXPECT_EQ(status.links, 1u);
  // Giving a file to the user and group it can already belong to needs no privileges, so this
  // succeeds for an ordinary user too.
  EXPECT_EQ(disk_.ChangeOwner(fd, ::geteuid(), ::getegid()), 0);
  ASSERT_EQ(disk_.Close(fd), 0);

  // A hard link is a second name for the same file, so the count read through "g" rises from 1 to
  // 2.
  ASSERT_EQ(disk_.Link(tmp_ / "f", tmp_ / "g"), 0);
  ASSERT_EQ(disk_.Stat(tmp_ / "g", &status), 0);
  EXPECT_EQ(status.links, 2u);
  EXPECT_EQ(disk_.Link(tmp_ / "f", tmp_ / "g"), EEXIST);
}

TEST_F(RealDiskTest, ReadLinkGivesLongTargetsWhole) {
  // The target has 706 characters. It need not exist or even be a possible file name, since a
  // symbolic link merely stores the text. The system call behind such reads cuts a long target to
  // the buffer without an error, so the whole text has to be compared.
  const std::string target = std::string(700, 'd') + "/x.prg";  // longer than a first guess
  ASSERT_EQ(::symlink(target.c_str(), (tmp_ / "link").c_str()), 0);
  std::string read_back;
  ASSERT_EQ(disk_.ReadLink(tmp_ / "link", &read_back), 0);
  EXPECT_EQ(read_back, target);
  tmp_.Write("plain", "");
  EXPECT_EQ(disk_.ReadLink(tmp_ / "plain", &read_back), EINVAL);
}

TEST_F(RealDiskTest, RenameReplacesAndUnlinkRemoves) {
  tmp_.Write("a", "new");
  tmp_.Write("b", "old");
  ASSERT_EQ(disk_.Rename(tmp_ / "a", tmp_ / "b"), 0);
  EXPECT_FALSE(tmp_.Exists("a"));
  EXPECT_EQ(tmp_.Read("b"), "new");
  EXPECT_EQ(disk_.Rename(tmp_ / "a", tmp_ / "c"), ENOENT);
  ASSERT_EQ(disk_.Unlink(tmp_ / "b"), 0);
  EXPECT_FALSE(tmp_.Exists("b"));
  EXPECT_EQ(disk_.Unlink(tmp_ / "b"), ENOENT);
}

TEST_F(RealDiskTest, AccessAndIsTerminal) {
  tmp_.Write("f", "");
  EXPECT_EQ(disk_.Access(tmp_ / "f", {.read = true}), 0);
  EXPECT_EQ(disk_.Access(tmp_ / "none", {.read = true}), ENOENT);
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  EXPECT_FALSE(disk_.IsTerminal(pipe_fds[0]));
  ::close(pipe_fds[0]);
  ::close(pipe_fds[1]);
  // There is no error code to return here: an invalid descriptor simply counts as no terminal.
  EXPECT_FALSE(disk_.IsTerminal(-1));
}

TEST(DiskOpName, EveryKindHasItsOwnName) {
  const DiskOp all[] = {DiskOp::kOpenRead,    DiskOp::kCreateExclusive, DiskOp::kRead,
                        DiskOp::kReadAt,      DiskOp::kWrite,           DiskOp::kClose,
                        DiskOp::kStat,        DiskOp::kLinkStat,        DiskOp::kFdStat,
                        DiskOp::kReadLink,    DiskOp::kListDirectory,   DiskOp::kLink,
                        DiskOp::kRename,      DiskOp::kUnlink,          DiskOp::kChangeMode,
                        DiskOp::kChangeOwner, DiskOp::kAccess};
  std::set<std::string> names;
  for (DiskOp op : all) {
    const std::string name = DiskOpName(op);
    EXPECT_NE(name, "?") << static_cast<int>(op);
    names.insert(name);
  }
  // The set drops duplicates, so two of the 17 listed kinds sharing a name would leave 16 and
  // fail.
  EXPECT_EQ(names.size(), std::size(all));
}

}  // namespace
}  // namespace vox
