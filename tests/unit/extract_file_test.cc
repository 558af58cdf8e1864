/*
 * Runs RunExtractor over files whose opening or reading is made to fail and compares the complete
 * standard output, error output and exit code. FileFaultDisk both injects the fault and collects
 * the two outputs, while Section builds the text expected for one file.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "extractor.h"
#include "file_fault_disk.h"
#include "temp_dir.h"

namespace vox {
namespace {

using test::FileFaultDisk;
using test::TempDir;

// Gives the expected output for a file with a single extracted line: the header with its name, a
// rule, the code and a closing rule. The comparison is exact, so a header for a failed file would
// show.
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
    FileFaultDisk disk;
    disk.stdout_is_terminal = false;
    const std::string a = dir / "A.PRG";
    const std::string b = dir / "B.PRG";
    // Opening is failed by operation and exact path, reading by the number of bytes let through,
    // where 0 stops the first read.
    if (c.op == DiskOp::kOpenRead) {
      disk.FailWhen(
          [&b](DiskOp op, const std::string& path) { return op == DiskOp::kOpenRead && path == b; },
          c.error);
    } else {
      disk.FailReadAfter("B.PRG", 0);
    }
    const int exit_code = RunExtractor(disk, {dir.path() + "/*.PRG"});
    EXPECT_EQ(exit_code, 1);
    // B leaves no trace in the output, yet C after it is still extracted: one failure sets the
    // exit code without ending the run.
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
  FileFaultDisk disk;
  disk.stdout_is_terminal = false;
  // The failure comes after 64 KiB of a source of at least 1 MiB, so the first line has been read
  // by then.
  disk.FailReadAfter("A.PRG", 64 * 1024);
  const int exit_code = RunExtractor(disk, {dir / "A.PRG"});
  EXPECT_EQ(exit_code, 1);
  EXPECT_EQ(disk.out, Section(dir / "A.PRG", "? 'first'"));
  EXPECT_EQ(disk.err, "VOXrep: " + (dir / "A.PRG") + ": " + std::strerror(EIO) + "\n");
}

}  // namespace
}  // namespace vox
