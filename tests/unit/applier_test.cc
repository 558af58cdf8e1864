#include "applier.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "faulty_disk.h"
#include "file_fault_disk.h"
#include "intercepting_disk.h"
#include "line_reader.h"
#include "memory_output.h"
#include "temp_dir.h"

namespace vox {
namespace {

// The kinds of the operations of a run, in order.
class OperationLog : public InterceptingDisk {
 public:
  explicit OperationLog(Disk& inner) : InterceptingDisk(inner) {}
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
    const auto vox = [&](const test::TempDir& dir) {
      return "*==>  File  [" + (dir / "a.prg") + "]  && VOX(de)\r\n" + stated +
             "\r\n? 'A'  && VOX(de)\r\n? 'a'  && VOX(us)\r\n";
    };
    std::vector<DiskOp> kinds;
    {
      test::TempDir dir;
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
      test::TempDir dir;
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

// Another program saves the source, keeping its size, after the applier read
// it to place a group found away from its stated line and before it writes
// the source anew: that change is noticed by its time, and kept.
TEST(ApplierChangedMeanwhile, AnEditOfTheSameSizeIsNotWrittenOver) {
  const std::string source = "x\r\n? 'a'  && VOX(us)\r\nz\r\n";
  const std::string edited = "x\r\n? 'b'  && VOX(us)\r\nz\r\n";
  test::TempDir dir;
  dir.Write("a.prg", source);
  dir.Write("t.vox",
            "*==>  File  [" + (dir / "a.prg") +
                "]  && VOX(de)\r\n[]---[1:1]\r\n? 'A'  && VOX(de)\r\n? 'a'  && VOX(us)\r\n");
  test::FileFaultDisk disk;
  disk.ChangeBefore(DiskOp::kClose, "a.prg", edited, test::FileFaultDisk::Change::kInPlace);
  EXPECT_EQ(RunApplier(disk, {dir / "t.vox", "VOX(de)"}), 1);
  EXPECT_TRUE(disk.changed());
  EXPECT_EQ(dir.Read("a.prg"), edited);
  EXPECT_NE(disk.err.find("changed by another program"), std::string::npos) << disk.err;
}

}  // namespace
}  // namespace vox
