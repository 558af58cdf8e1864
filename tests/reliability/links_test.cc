// Symbolic links met by the built programs: a link to a file is followed (the
// target is rewritten and backed up beside it, the link stays), links to
// directories, dangling links and loops are never listed and never hang a
// run, and a file reached by several names is rewritten once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "listings.h"
#include "run_process.h"
#include "sources.h"
#include "temp_dir.h"
#include "tree.h"

namespace vox::reliability {
namespace {

using test::Difference;
using test::Directory;
using test::File;
using test::Link;
using test::Plant;
using test::RunIn;
using test::RunResult;
using test::Snapshot;
using test::TempDir;
using test::Tree;

const std::string kT = GroupUs("Hello", "Hallo");
const std::string kU = GroupUs("Bye", "Tschuess");

const Tree kLinks = {
    {"real", Directory()},
    {"real/T.PRG", File(kT)},
    {"real/U.PRG", File(kU)},
    {"sub", Directory()},
    {"C.PRG", Link("L.PRG")},       // a link to a link to real/T.PRG
    {"D.PRG", Link("real")},        // to a directory
    {"L.PRG", Link("real/T.PRG")},  // to a file
    {"P.PRG", Link("Q.PRG")},       // a loop of two
    {"Q.PRG", Link("P.PRG")},
    {"S.PRG", Link("S.PRG")},                // a loop of one
    {"X.PRG", Link("nowhere/missing.PRG")},  // dangling
    {"sub/R.PRG", Link("../real/U.PRG")},    // relative to the link's own directory
};

// real/T.PRG is reached as C.PRG, L.PRG and real/T.PRG, and rewritten once:
// its backup holds the content before the run, not that of a first rewrite.
TEST(Links, SwapRewritesEachTargetOnceBesideItself) {
  TempDir dir;
  Plant(dir.path(), kLinks);
  const RunResult r = RunIn(VOXSWAP_PATH, {"*.PRG", "sub/*.PRG", "real/*.PRG", "VOX(de)"}, dir);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
  Tree expected = kLinks;
  expected["real/T.PRG"] = File(GroupSwitchedToDe("Hello", "Hallo"));
  expected["real/T.bak"] = File(kT);
  expected["real/U.PRG"] = File(GroupSwitchedToDe("Bye", "Tschuess"));
  expected["real/U.bak"] = File(kU);
  const Tree now = Snapshot(dir.path());
  EXPECT_TRUE(now == expected) << Difference(expected, now);
}

TEST(Links, ListingsShowAFileReachedByManyNamesOnce) {
  TempDir dir;
  Plant(dir.path(), kLinks);
  const RunResult rep = RunIn(VOXREP_PATH, {"*.PRG", "real/*.PRG", "VOX(de)"}, dir);
  EXPECT_EQ(rep.exit_code, 0);
  EXPECT_EQ(rep.err, "");
  // The first name in the list order stands for the file: C.PRG.
  EXPECT_EQ(rep.out, FileHeader("C.PRG") + GroupHeader(1, 2) + GroupLine("  ? 'Hallo'", "VOX(de)") +
                         GroupLine("? 'Hello'", "VOX(us)") + GroupHeader(0, 0) +
                         FileHeader("real/U.PRG") + GroupHeader(1, 2) +
                         GroupLine("  ? 'Tschuess'", "VOX(de)") + GroupLine("? 'Bye'", "VOX(us)") +
                         GroupHeader(0, 0));
  const RunResult clean = RunIn(VOXCLEAN_PATH, {"*.PRG", "VOX(de)"}, dir);
  EXPECT_EQ(clean.exit_code, 0);
  EXPECT_EQ(clean.err, "");
  EXPECT_EQ(clean.out, Banner("C.PRG") + "  ? 'Hallo'\r\n");
  const Tree now = Snapshot(dir.path());
  EXPECT_TRUE(now == kLinks) << Difference(kLinks, now);
}

// Named in a translation file, a link is followed too; a link that leads
// nowhere, into a loop or to a directory is reported and its section skipped.
TEST(Links, ApplyFollowsLinksAndReportsTheBrokenOnes) {
  TempDir dir;
  Plant(dir.path(), kLinks);
  const std::string group =
      GroupHeader(1, 2) + "  ? 'Neu'  && VOX(de)\r\n" + "? 'New'  && VOX(us)\r\n";
  std::string vox;
  for (const char* name : {"L.PRG", "X.PRG", "P.PRG", "S.PRG", "D.PRG", "sub/R.PRG", "real/T.PRG"})
    vox += FileHeader(name) + group;
  dir.Write("t.vox", vox);
  const RunResult r = RunIn(VOXAPPLY_PATH, {"t.vox", "VOX(de)", "/FORCE"}, dir);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err,
            "VOXapply: X.PRG: No such file or directory\n"
            "VOXapply: P.PRG: Too many levels of symbolic links\n"
            "VOXapply: S.PRG: Too many levels of symbolic links\n"
            "VOXapply: D.PRG: Is a directory\n"
            "VOXapply: real/T.PRG: already rewritten in this run, section skipped\n");
  Tree expected = kLinks;
  expected["t.vox"] = File(vox);
  expected["real/T.PRG"] = File(GroupSwitchedToDe("New", "Neu"));
  expected["real/T.bak"] = File(kT);
  expected["real/U.PRG"] = File(GroupSwitchedToDe("New", "Neu"));
  expected["real/U.bak"] = File(kU);
  const Tree now = Snapshot(dir.path());
  EXPECT_TRUE(now == expected) << Difference(expected, now);
}

// What already stands under a backup name is replaced as a name, never
// written through; a directory there stops that one source.
struct BackupCase {
  const char* name;
  Tree planted;  // besides A.PRG
  int exit_code;
  std::string console;
  Tree expected;  // besides A.PRG
  bool rewritten;
};

std::ostream& operator<<(std::ostream& out, const BackupCase& c) { return out << c.name; }

const BackupCase kBackupCases[] = {
    {"directory",
     {{"A.bak", Directory()}, {"A.bak/keep", File("keep")}},
     1,
     "VOXswap: A.bak: Is a directory\n",
     {{"A.bak", Directory()}, {"A.bak/keep", File("keep")}},
     false},
    {"dangling_link", {{"A.bak", Link("nowhere/x")}}, 0, "", {{"A.bak", File(kT)}}, true},
    // The link is replaced; the file it pointed to keeps its bytes.
    {"link_to_another_file",
     {{"A.bak", Link("other.txt")}, {"other.txt", File("other")}},
     0,
     "",
     {{"A.bak", File(kT)}, {"other.txt", File("other")}},
     true},
    {"read_only_file", {{"A.bak", File("old", 0444)}}, 0, "", {{"A.bak", File(kT)}}, true},
};

class ExistingBackup : public ::testing::TestWithParam<BackupCase> {};

TEST_P(ExistingBackup, IsReplacedAsAName) {
  const BackupCase& c = GetParam();
  TempDir dir;
  Tree planted = c.planted;
  planted["A.PRG"] = File(kT);
  Plant(dir.path(), planted);
  const RunResult r = RunIn(VOXSWAP_PATH, {"A.PRG", "VOX(de)"}, dir);
  EXPECT_EQ(r.exit_code, c.exit_code);
  EXPECT_EQ(r.err, c.console);
  Tree expected = c.expected;
  expected["A.PRG"] = File(c.rewritten ? GroupSwitchedToDe("Hello", "Hallo") : kT);
  const Tree now = Snapshot(dir.path());
  EXPECT_TRUE(now == expected) << Difference(expected, now);
}

INSTANTIATE_TEST_SUITE_P(Backups, ExistingBackup, ::testing::ValuesIn(kBackupCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// A file with a second hard link is rewritten under the name given; the
// other name keeps the previous content.
TEST(HardLinks, OtherNamesKeepThePreviousContent) {
  TempDir dir;
  dir.Write("C.PRG", kT);
  ASSERT_EQ(::link((dir / "C.PRG").c_str(), (dir / "H.PRG").c_str()), 0);
  const RunResult r = RunIn(VOXSWAP_PATH, {"H.PRG", "VOX(de)"}, dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(dir.Read("H.PRG"), GroupSwitchedToDe("Hello", "Hallo"));
  EXPECT_EQ(dir.Read("H.bak"), kT);
  EXPECT_EQ(dir.Read("C.PRG"), kT);
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"C.PRG", "H.PRG", "H.bak"}));
}

}  // namespace
}  // namespace vox::reliability
