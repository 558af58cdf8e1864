#include "applier.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "faulty_disk.h"
#include "forwarding_disk.h"
#include "line_reader.h"
#include "memory_output.h"
#include "temp_dir.h"

namespace vox {
namespace {

// Lines outside the groups are copied with CopySourceLine: every line whole,
// however long, without its line end.
TEST(CopySourceLine, CopiesEveryLineWhole) {
  const std::string a209(209, 'a'), a210(210, 'a'), a211(211, 'a');
  const std::string big = std::string(300000, 'b') + "\n" + std::string(1000, 'B');
  const struct {
    const char* name;
    std::string content;
    std::vector<ReadResult> results;
    std::string copy;  // what was copied, each line followed by CR LF
  } cases[] = {
      {"Short", "AB\r\nCD", {ReadResult::kLine, ReadResult::kLine}, "AB\r\nCD\r\n"},
      {"Empty line", "\r\n", {ReadResult::kLine}, "\r\n"},
      {"209", a209 + "\r\nx", {ReadResult::kLine, ReadResult::kLine}, a209 + "\r\nx\r\n"},
      {"210", a210 + "\r\nx", {ReadResult::kTooLong, ReadResult::kLine}, a210 + "\r\nx\r\n"},
      {"211 last", a211, {ReadResult::kTooLong}, a211 + "\r\n"},
      {"211 then CR at end", a211 + "\r", {ReadResult::kTooLong}, a211 + "\r\n"},
      {"Beyond the buffer, LF inside",
       big + "\r\nz\r\n",
       {ReadResult::kTooLong, ReadResult::kLine},
       big + "\r\nz\r\n"},
      {"LF file", a211 + "\nq\n", {ReadResult::kTooLong, ReadResult::kLine}, a211 + "\r\nq\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string& expected_copy = c.copy;
    testing::TempDir dir;
    dir.Write("f", c.content);
    const Fd fd = ::open((dir / "f").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    LineReader reader(RealDisk(), fd);
    testing::MemoryOutput copy;
    std::vector<ReadResult> results;
    std::string line;
    for (;;) {
      const ReadResult result = reader.CopySourceLine(&line, copy);
      if (result == ReadResult::kEnd) break;
      results.push_back(result);
      if (result == ReadResult::kTooLong) {
        EXPECT_EQ(line.size(), kLongLine);
      }
      copy.file().EndLine();
    }
    ::close(fd);
    EXPECT_EQ(results, c.results);
    const std::string copied = copy.Contents();
    EXPECT_EQ(copied.size(), expected_copy.size());
    EXPECT_TRUE(copied == expected_copy);
  }
}

// The kinds of the operations of a run, in order.
class OperationLog : public ForwardingDisk {
 public:
  explicit OperationLog(Disk& inner) : ForwardingDisk(inner) {}
  std::vector<DiskOp> kinds;

 private:
  int Intercept(const DiskCall& call) override {
    kinds.push_back(call.op);
    return 0;
  }
};

// Whichever single operation fails, the source either holds the complete new
// content with the previous one as its backup, or is exactly as it was, and
// then the run does not end as a success. Both ways of applying: a group at
// its stated place, and one found away from it (the section is then read and
// written a second time).
TEST(ApplierFaults, EveryFailedOperationLeavesTheSourceWhole) {
  const std::string source = "x\r\n? 'a'  && VOX(us)\r\nz\r\n";
  const std::string applied = "x\r\n ? 'A'  && VOX(de)\r\n*? 'a'  && VOX(us)\r\nz\r\n";
  for (const char* stated : {"[]---[2:1]", "[]---[1:1]"}) {
    SCOPED_TRACE(stated);
    const auto vox = [&](const testing::TempDir& dir) {
      return "*==>  File  [" + (dir / "a.prg") + "]  && VOX(de)\r\n" + stated +
             "\r\n? 'A'  && VOX(de)\r\n? 'a'  && VOX(us)\r\n";
    };
    std::vector<DiskOp> kinds;
    {
      testing::TempDir dir;
      dir.Write("a.prg", source);
      dir.Write("a.bak", "older");
      dir.Write("t.vox", vox(dir));
      OperationLog log(RealDisk());
      ASSERT_EQ(RunApplier(log, {dir / "t.vox", "VOX(de)"}), 0);
      ASSERT_EQ(dir.Read("a.prg"), applied);
      kinds = log.kinds;
    }
    for (uint64_t n = 1; n <= kinds.size(); ++n) {
      SCOPED_TRACE(n);
      testing::TempDir dir;
      dir.Write("a.prg", source);
      dir.Write("a.bak", "older");
      dir.Write("t.vox", vox(dir));
      FaultyDisk disk(RealDisk());
      disk.FailNth(n, EIO);
      const int exit_code = RunApplier(disk, {dir / "t.vox", "VOX(de)"});
      ASSERT_TRUE(disk.fired());

      std::vector<std::string> names = dir.List();
      // A temporary file that could not be removed is the only thing left over.
      if (kinds[n - 1] == DiskOp::kUnlink && names.size() == 4 && names[0].starts_with(".vox-"))
        names.erase(names.begin());
      EXPECT_EQ(names, (std::vector<std::string>{"a.bak", "a.prg", "t.vox"}));
      const std::string now = dir.Read("a.prg");
      if (now == applied) {
        EXPECT_EQ(dir.Read("a.bak"), source);
      } else {
        EXPECT_EQ(now, source);
        // Only the very last step, the rename over the source, can fail after
        // the backup took the source's content.
        const std::string backup = dir.Read("a.bak");
        EXPECT_TRUE(backup == "older" || backup == source) << backup;
        EXPECT_NE(exit_code, 0);
      }
    }
  }
}

}  // namespace
}  // namespace vox
