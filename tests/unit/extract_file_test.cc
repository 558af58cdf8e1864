#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "extractor.h"
#include "faulty_disk.h"
#include "temp_dir.h"

namespace vox {
namespace {

using testing::TempDir;

// The real disk with standard output redirected into memory and standard
// error captured; failures are planned through FaultyDisk.
class CapturingDisk : public FaultyDisk {
 public:
  CapturingDisk() : FaultyDisk(RealDisk()) {}
  std::string out;
  std::string err;

  int Write(Fd fd, const char* data, size_t size) override {
    if (fd == 1 || fd == 2) {
      (fd == 1 ? out : err).append(data, size);
      return 0;
    }
    return FaultyDisk::Write(fd, data, size);
  }
  // Reads of the file whose path ends in `read_failing` fail with `read_error`
  // after `good_reads` successful ones.
  std::string read_failing;
  int read_error = 0;
  int good_reads = 0;

  int OpenRead(const std::string& path, Fd* fd) override {
    const int error = FaultyDisk::OpenRead(path, fd);
    if (error == 0 && !read_failing.empty() && EndsWith(path, read_failing)) failing_fd_ = *fd;
    return error;
  }
  int Read(Fd fd, char* buffer, size_t size, size_t* got) override {
    if (fd == failing_fd_ && good_reads-- <= 0) return read_error;
    return FaultyDisk::Read(fd, buffer, size, got);
  }
  int Close(Fd fd) override {
    if (fd == failing_fd_) failing_fd_ = -1;
    return FaultyDisk::Close(fd);
  }
  bool IsTerminal(Fd fd) override { return fd != 1; }
  int FdStat(Fd fd, FileStatus* status) override {
    return fd == 1 ? EBADF : FaultyDisk::FdStat(fd, status);
  }

 private:
  static bool EndsWith(const std::string& path, std::string_view name) {
    return path.size() >= name.size() &&
           path.compare(path.size() - name.size(), name.size(), name) == 0;
  }
  Fd failing_fd_ = -1;
};

std::string Section(const std::string& name, const std::string& code) {
  return "*==>  File  [" + name + "]  && VOX(us)\r\n[]" + std::string(71, '-') + "[1:1]\r\n" +
         code + "  && VOX(us)\r\n[]" + std::string(71, '-') + "[0:0]\r\n";
}

TEST(ExtractFile, FileThatCannotBeOpenedOrReadGetsNoHeader) {
  const struct {
    const char* name;
    DiskOp op;
    int error;
  } cases[] = {
      {"open", DiskOp::kOpenRead, EACCES},
      {"first read", DiskOp::kRead, EIO},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("A.PRG", "? 'a'\r\n");
    dir.Write("B.PRG", "? 'b'\r\n");
    dir.Write("C.PRG", "? 'c'\r\n");
    CapturingDisk disk;
    const std::string a = dir / "A.PRG";
    const std::string b = dir / "B.PRG";
    if (c.op == DiskOp::kOpenRead) {
      disk.FailWhen(
          [&b](DiskOp op, const std::string& path) { return op == DiskOp::kOpenRead && path == b; },
          c.error);
    } else {
      disk.read_failing = "/B.PRG";
      disk.read_error = c.error;
    }
    const int exit_code = RunExtractor(disk, {dir.path() + "/*.PRG"});
    EXPECT_EQ(exit_code, 1);
    EXPECT_EQ(disk.out, Section(a, "? 'a'") + Section(dir / "C.PRG", "? 'c'"));
    EXPECT_EQ(disk.err, "VOXrep: " + b + ": " + std::strerror(c.error) + "\n");
  }
}

TEST(ExtractFile, ReadErrorLaterKeepsWhatWasReadAndFails) {
  TempDir dir;
  // More than one buffer of lines, so that a later read can fail.
  std::string source = "? 'first'\r\n";
  while (source.size() < 1024 * 1024) source += "x = 1\r\n";
  dir.Write("A.PRG", source);
  CapturingDisk disk;
  disk.read_failing = "/A.PRG";
  disk.read_error = EIO;
  disk.good_reads = 1;
  const int exit_code = RunExtractor(disk, {dir / "A.PRG"});
  EXPECT_EQ(exit_code, 1);
  EXPECT_EQ(disk.out, Section(dir / "A.PRG", "? 'first'"));
  EXPECT_EQ(disk.err, "VOXrep: " + (dir / "A.PRG") + ": " + std::strerror(EIO) + "\n");
}

}  // namespace
}  // namespace vox
