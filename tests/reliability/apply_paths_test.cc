// A translation file may name sources anywhere: by absolute paths, by ../
// paths and with DOS separators. Applying it changes exactly the named files
// and their backups beside them, and nothing else in the whole tree, also
// where files of the same names stand elsewhere.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "applier.h"
#include "console_capture.h"
#include "disk.h"
#include "faulty_disk.h"
#include "run_process.h"
#include "sources.h"
#include "temp_dir.h"
#include "tree.h"

namespace vox::reliability {
namespace {

using test::Difference;
using test::Directory;
using test::File;
using test::Plant;
using test::RunOptions;
using test::RunProcess;
using test::RunResult;
using test::Snapshot;
using test::TempDir;
using test::Tree;

std::string Source(const std::string& word) { return GroupUs(word, word + " de") + "x := 1\r\n"; }
std::string Applied() { return GroupSwitchedToDe("New", "Neu") + "x := 1\r\n"; }

TEST(ApplyPaths, ChangesExactlyTheNamedFiles) {
  TempDir dir;
  // Every name stands in several places; each file holds words of its own.
  const Tree planted = {
      {"X.PRG", File(Source("root X"))},
      {"Y.PRG", File(Source("root Y"))},
      {"outside", Directory()},
      {"outside/X.PRG", File(Source("outside X"))},
      {"outside/Y.PRG", File(Source("outside Y"))},
      {"outside/Z.PRG", File(Source("outside Z"))},
      {"work", Directory()},
      {"work/X.PRG", File(Source("work X"))},
      {"work/Y.PRG", File(Source("work Y"))},
      {"work/Z.PRG", File(Source("work Z"))},
      {"work/deeper", Directory()},
      {"work/deeper/Y.PRG", File(Source("deeper Y"))},
  };
  Plant(dir.path(), planted);
  const std::string group = GroupHeader(1, 2) + "  ? 'Neu'  && VOX(de)\r\n" +
                            "? 'New'  && VOX(us)\r\n" + GroupHeader(0, 0);
  const std::string vox = FileHeader(dir.path() + "/outside/X.PRG") + group +
                          FileHeader("../Y.PRG") + group + FileHeader("..\\outside\\Z.PRG") +
                          group + FileHeader("deeper/../../outside/../Y.PRG") + group;
  test::WriteFile(dir / "work/t.vox", vox);
  const Tree before = Snapshot(dir.path());

  RunOptions options;
  options.cwd = dir / "work";
  options.stdin_is_null = true;
  const RunResult r = RunProcess(VOXAPPLY_PATH, {"t.vox", "VOX(de)", "/FORCE"}, options);
  // The last header names ../Y.PRG once more, by another spelling.
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err,
            "VOXapply: deeper/../../outside/../Y.PRG: already rewritten in this run, section "
            "skipped\n");

  Tree expected = before;
  for (const char* stem : {"outside/X", "Y", "outside/Z"}) {
    const std::string source = std::string(stem) + ".PRG";
    expected[std::string(stem) + ".bak"] = before.at(source);
    expected[source] = File(Applied());
  }
  const Tree now = Snapshot(dir.path());
  EXPECT_TRUE(now == expected) << Difference(expected, now);
}

// A name spelled otherwise than on disk is found through the directory's
// listing. When that listing fails, its reason is the one given, not "No such
// file or directory", and nothing is created or changed.
TEST(ApplyPaths, ADirectoryThatCannotBeListedIsTheReasonGiven) {
  TempDir dir;
  const std::string source = Source("root X");
  test::WriteFile(dir / "X.PRG", source);
  const std::string group = GroupHeader(1, 2) + "  ? 'Neu'  && VOX(de)\r\n" +
                            "? 'New'  && VOX(us)\r\n" + GroupHeader(0, 0);
  test::WriteFile(dir / "t.vox", FileHeader(dir / "x.prg") + group);
  const Tree before = Snapshot(dir.path());

  FaultyDisk disk(RealDisk());
  disk.FailWhen([](DiskOp op, const std::string&) { return op == DiskOp::kListDirectory; }, EACCES);
  const struct {
    const char* name;
    std::string translation_file;
    std::string console;
  } cases[] = {
      {"A source named by a header", dir / "t.vox",
       "VOXapply: " + (dir / "x.prg") + ": Permission denied\n"},
      {"The translation file", dir / "T.VOX",
       "VOXapply: " + (dir / "T.VOX") + ": Permission denied\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleCapture capture;
    const int exit_code = RunApplier(disk, {c.translation_file, "VOX(de)"});
    EXPECT_EQ(capture.Finish(), c.console);
    EXPECT_EQ(exit_code, 1);
    const Tree now = Snapshot(dir.path());
    EXPECT_TRUE(now == before) << Difference(before, now);
  }
}

}  // namespace
}  // namespace vox::reliability
