// The backup names that VOXswap and VOXapply resolve, file after file, in one
// directory: a backup made earlier in the same run, or one that was there
// before, is found by its folded spelling and replaced under that spelling.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "run_process.h"
#include "skip_on_windows.h"
#include "temp_dir.h"

namespace vox {
namespace {

using test::RunIn;
using test::RunResult;
using test::TempDir;
using Names = std::vector<std::string>;

std::string Source(const std::string& word) {
  return "? '" + word + "'  && VOX(us)\r\n* ? 'de " + word + "'  && VOX(de)\r\nx := 1\r\n";
}

// "X.prg" comes before "x.PRG" in byte order: its backup "X.bak" is made
// first, and the backup of "x.PRG" is that same name.
TEST(BackupSpellingTest, SwitcherReplacesABackupMadeEarlierInTheRun) {
  VOX_SKIP_ON_WINDOWS(
      "backups that differ only in case: Windows file systems do not tell them apart");
  TempDir dir;
  dir.Write("X.prg", Source("upper"));
  dir.Write("x.PRG", Source("lower"));
  const RunResult r = RunIn(VOXSWAP_PATH, {"*.prg", "VOX(de)"}, dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(dir.List(), (Names{"X.bak", "X.prg", "x.PRG"}));
  EXPECT_EQ(dir.Read("X.bak"), Source("lower"));
  EXPECT_NE(dir.Read("X.prg"), Source("upper"));
  EXPECT_NE(dir.Read("x.PRG"), Source("lower"));
}

TEST(BackupSpellingTest, ApplierReplacesABackupMadeEarlierInTheRun) {
  VOX_SKIP_ON_WINDOWS(
      "backups that differ only in case: Windows file systems do not tell them apart");
  TempDir dir;
  dir.Write("X.prg", Source("upper"));
  dir.Write("x.PRG", Source("lower"));
  const RunResult extracted = RunIn(VOXREP_PATH, {"*.prg", "VOX(de)"}, dir);
  ASSERT_EQ(extracted.exit_code, 0) << extracted.err;
  dir.Write("it.vox", extracted.out);
  const RunResult r = RunIn(VOXAPPLY_PATH, {"it.vox", "VOX(de)"}, dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(dir.List(), (Names{"X.bak", "X.prg", "it.vox", "x.PRG"}));
  EXPECT_EQ(dir.Read("X.bak"), Source("lower"));
}

// Many sources of one directory, each with an older backup spelled otherwise.
TEST(BackupSpellingTest, EveryOlderBackupIsReplacedUnderItsOwnSpelling) {
  TempDir dir;
  Names expected;
  for (int i = 0; i < 60; ++i) {
    const std::string n = std::to_string(100 + i);
    dir.Write("F" + n + ".PRG", Source(n));
    dir.Write("f" + n + ".Bak", "older\r\n");
    expected.push_back("F" + n + ".PRG");
    expected.push_back("f" + n + ".Bak");
  }
  std::sort(expected.begin(), expected.end());
  const RunResult r = RunIn(VOXSWAP_PATH, {"*.PRG", "VOX(de)"}, dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(dir.List(), expected);
  for (int i = 0; i < 60; ++i) {
    const std::string n = std::to_string(100 + i);
    EXPECT_EQ(dir.Read("f" + n + ".Bak"), Source(n)) << n;
  }
}

}  // namespace
}  // namespace vox
