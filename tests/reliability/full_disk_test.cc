// A disk that runs full: a file-size limit (RLIMIT_FSIZE, whose SIGXFSZ the
// programs ignore), a small tmpfs filled to the last block, and /dev/full as
// standard output. Every program reports the failure and ends with exit code
// 1; no source loses a byte, and no temporary file stays behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "child_process.h"
#include "run_process.h"
#include "sources.h"
#include "temp_dir.h"
#include "tree.h"

namespace vox::reliability {
namespace {

using test::Difference;
using test::File;
using test::Plant;
using test::RunOptions;
using test::RunProcess;
using test::RunResult;
using test::Snapshot;
using test::StdoutKind;
using test::TempDir;
using test::TemporaryFiles;
using test::Tree;

// A source of about `bytes` bytes.
std::string SourceOfSize(size_t bytes, std::string_view word) {
  std::string text;
  for (int i = 0; text.size() < bytes; ++i) {
    text += GroupUs(std::string(word) + " " + std::to_string(i), "de " + std::to_string(i));
  }
  return text;
}

// Two small sources around a large one, and a translation file naming all three.
Tree Sources(size_t big_size) {
  std::string vox;
  for (const char* name : {"A.PRG", "BIG.PRG", "Z.PRG"}) {
    vox += FileHeader(name) + GroupHeader(1, 2) + "  ? 'Hallo'  && VOX(de)\r\n" +
           "? 'Hello'  && VOX(us)\r\n" + GroupHeader(0, 0);
  }
  return {
      {"A.PRG", File(SourceOfSize(2000, "a"))},
      {"BIG.PRG", File(SourceOfSize(big_size, "big"))},
      {"Z.PRG", File(SourceOfSize(2000, "z"))},
      {"t.vox", File(vox)},
  };
}

struct ProgramCase {
  const char* name;
  const char* path;
  std::vector<std::string> args;
  bool rewrites;  // else its result goes to standard output
};

std::ostream& operator<<(std::ostream& out, const ProgramCase& c) { return out << c.name; }

const ProgramCase kPrograms[] = {
    {"VOXswap", VOXSWAP_PATH, {"*.PRG", "VOX(de)"}, true},
    {"VOXapply", VOXAPPLY_PATH, {"t.vox", "VOX(de)", "/FORCE"}, true},
    {"VOXrep", VOXREP_PATH, {"*.PRG", "VOX(de)"}, false},
    {"VOXclean", VOXCLEAN_PATH, {"*.PRG", "VOX(de)"}, false},
};

class FullDisk : public ::testing::TestWithParam<ProgramCase> {};

// The limit stops the large file only: it is reported and left as it was,
// the files before and after it are done.
TEST_P(FullDisk, FileSizeLimitFailsTheLargeFileOnly) {
  constexpr long kLimit = 64 * 1024;
  const ProgramCase& c = GetParam();
  TempDir dir;
  const Tree planted = Sources(6 * kLimit);
  Plant(dir.path(), planted);

  RunOptions options;
  options.cwd = dir.path();
  options.stdin_is_null = true;
  options.file_size_limit = kLimit;
  options.stdout_kind = StdoutKind::kFile;
  options.stdout_file = dir / "out.txt";
  const RunResult r = RunProcess(c.path, c.args, options);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.signal, 0) << "SIGXFSZ was not ignored";
  const std::string reason = std::strerror(EFBIG);
  const Tree now = Snapshot(dir.path());
  EXPECT_EQ(TemporaryFiles(now), std::vector<std::string>{});
  if (c.rewrites) {
    EXPECT_EQ(r.err, std::string(c.name) + ": BIG.PRG: " + reason + "\n");
    EXPECT_TRUE(now.at("BIG.PRG") == planted.at("BIG.PRG"));
    EXPECT_FALSE(now.contains("BIG.bak"));
    for (const char* small : {"A", "Z"}) {
      const std::string source = std::string(small) + ".PRG";
      EXPECT_FALSE(now.at(source) == planted.at(source)) << source << " was not rewritten";
      EXPECT_TRUE(now.at(std::string(small) + ".bak") == planted.at(source));
    }
  } else {
    // Standard output reached the limit: the run ends there.
    EXPECT_EQ(r.err, std::string(c.name) + ": (standard output): " + reason + "\n");
    EXPECT_LE(r.out.size(), static_cast<size_t>(kLimit));
    Tree sources = now;
    sources.erase("out.txt");
    EXPECT_TRUE(sources == planted) << Difference(planted, sources);
  }
}

class FullOutputDevice : public ::testing::TestWithParam<ProgramCase> {};

// Standard output on a device that is always full.
TEST_P(FullOutputDevice, StandardOutputOnDevFullIsReported) {
  const ProgramCase& c = GetParam();
  TempDir dir;
  const Tree planted = Sources(3000);
  Plant(dir.path(), planted);
  TempDir logs;
  const ChildEnd end = RunToEnd(c.path, c.args, dir.path(), "/dev/full", logs / "err");
  EXPECT_EQ(end.exit_code, 1);
  EXPECT_EQ(logs.Read("err"),
            std::string(c.name) + ": (standard output): " + std::strerror(ENOSPC) + "\n");
  const Tree now = Snapshot(dir.path());
  EXPECT_TRUE(now == planted) << Difference(planted, now);
}

// A small tmpfs of its own, mounted for the test and detached after it.
class SmallFileSystem {
 public:
  explicit SmallFileSystem(const std::string& size) {
    mounted_ = ::mount("tmpfs", dir_.path().c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
    if (!mounted_) error_ = errno;
  }
  ~SmallFileSystem() {
    if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  bool mounted() const { return mounted_; }
  int error() const { return error_; }
  const std::string& path() const { return dir_.path(); }

  // Mounts it again read-only: root may write there no more either.
  bool MakeReadOnly() {
    return ::mount(nullptr, dir_.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }

  // Writes a file that takes every block still free.
  void Fill(const std::string& name) {
    const int fd = ::open((dir_.path() + "/" + name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'f');
    for (size_t size = block.size(); size > 0; size /= 2) {
      while (::write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
      }
    }
    ::close(fd);
  }

 private:
  TempDir dir_;
  bool mounted_ = false;
  int error_ = 0;
};

// On a file system without a free block every file fails alike; after room
// is made a rerun does the whole job.
TEST_P(FullDisk, FullFileSystemFailsEveryFileAndARerunCompletes) {
  const ProgramCase& c = GetParam();
  SmallFileSystem fs("512k");
  if (!fs.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(fs.error());
  const Tree planted = Sources(20000);
  Plant(fs.path(), planted);
  fs.Fill("filler");
  const Tree full = Snapshot(fs.path());

  TempDir logs;
  const std::string out = c.rewrites ? "" : fs.path() + "/out.txt";
  const ChildEnd end = RunToEnd(c.path, c.args, fs.path(), out, logs / "err");
  EXPECT_EQ(end.exit_code, 1);
  const std::string reason = std::strerror(ENOSPC);
  if (c.rewrites) {
    EXPECT_EQ(logs.Read("err"), std::string(c.name) + ": A.PRG: " + reason + "\n" + c.name +
                                    ": BIG.PRG: " + reason + "\n" + c.name + ": Z.PRG: " + reason +
                                    "\n");
  } else {
    EXPECT_EQ(logs.Read("err"), std::string(c.name) + ": (standard output): " + reason + "\n");
  }
  Tree now = Snapshot(fs.path());
  now.erase("out.txt");
  EXPECT_TRUE(now == full) << Difference(full, now);

  if (!c.rewrites) return;
  ASSERT_EQ(::unlink((fs.path() + "/filler").c_str()), 0);
  EXPECT_EQ(RunToEnd(c.path, c.args, fs.path()).exit_code, 0);
  const Tree rerun = Snapshot(fs.path());
  for (const char* stem : {"A", "BIG", "Z"}) {
    const std::string source = std::string(stem) + ".PRG";
    EXPECT_FALSE(rerun.at(source) == planted.at(source)) << source << " was not rewritten";
    EXPECT_TRUE(rerun.at(std::string(stem) + ".bak") == planted.at(source));
  }
  EXPECT_EQ(TemporaryFiles(rerun), std::vector<std::string>{});
}

int64_t ModificationTime(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

class NothingToChange : public ::testing::TestWithParam<ProgramCase> {};

// The run once more over what it left: with nothing to change it needs no
// room and no rights to write, and it leaves every entry and time of the
// directory as it was.
TEST_P(NothingToChange, SucceedsWhereNothingCanBeWritten) {
  const ProgramCase& c = GetParam();
  TempDir first;
  Plant(first.path(), Sources(3000));
  ASSERT_EQ(RunToEnd(c.path, c.args, first.path()).exit_code, 0);
  const Tree done = Snapshot(first.path());

  enum class Where { kFullFileSystem, kReadOnlyFileSystem, kFileSizeLimit, kReadOnlyDirectory };
  for (Where where : {Where::kFullFileSystem, Where::kReadOnlyFileSystem, Where::kFileSizeLimit,
                      Where::kReadOnlyDirectory}) {
    SCOPED_TRACE(static_cast<int>(where));
    const bool mounted = where == Where::kFullFileSystem || where == Where::kReadOnlyFileSystem;
    // Root writes in a directory without write permission all the same.
    if (where == Where::kReadOnlyDirectory && ::geteuid() == 0) continue;
    SmallFileSystem fs("512k");
    if (mounted && !fs.mounted()) continue;  // no tmpfs to mount here
    TempDir plain;
    const std::string dir = mounted ? fs.path() : plain.path();
    Plant(dir, done);
    if (where == Where::kFullFileSystem) fs.Fill("filler");
    if (where == Where::kReadOnlyFileSystem) {
      ASSERT_TRUE(fs.MakeReadOnly()) << std::strerror(errno);
    }
    if (where == Where::kReadOnlyDirectory) {
      ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);
    }
    const Tree before = Snapshot(dir);
    const int64_t time = ModificationTime(dir);

    RunOptions options;
    options.cwd = dir;
    options.stdin_is_null = true;
    if (where == Where::kFileSizeLimit) options.file_size_limit = 1;
    const RunResult r = RunProcess(c.path, c.args, options);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, "");
    const Tree now = Snapshot(dir);
    EXPECT_TRUE(now == before) << Difference(before, now);
    EXPECT_EQ(ModificationTime(dir), time);
    if (where == Where::kReadOnlyDirectory) ::chmod(dir.c_str(), 0755);
  }
}

const auto kName = [](const auto& param_info) { return std::string(param_info.param.name); };
INSTANTIATE_TEST_SUITE_P(Programs, FullDisk, ::testing::ValuesIn(kPrograms), kName);
INSTANTIATE_TEST_SUITE_P(Rewrites, NothingToChange, ::testing::Values(kPrograms[0], kPrograms[1]),
                         kName);
INSTANTIATE_TEST_SUITE_P(Listings, FullOutputDevice, ::testing::Values(kPrograms[2], kPrograms[3]),
                         kName);

}  // namespace
}  // namespace vox::reliability
