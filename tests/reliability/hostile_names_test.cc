// Hostile names for the built programs: blanks, leading dashes, a newline,
// bytes that are not UTF-8, a name that looks like a language parameter, and
// patterns that name a directory. Each has one defined outcome.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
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
using test::Printable;
using test::RunIn;
using test::RunResult;
using test::Snapshot;
using test::TempDir;
using test::Tree;

const std::string kSource = GroupUs("Hello", "Hallo") + "x := 1\r\n";
const std::string kSwitched = GroupSwitchedToDe("Hello", "Hallo") + "x := 1\r\n";

struct Name {
  const char* label;
  std::string name;    // on disk
  std::string backup;  // its backup's name
  std::string typed;   // how to name it alone on a command line
};

std::ostream& operator<<(std::ostream& out, const Name& n) { return out << n.label; }

const Name kNames[] = {
    {"blank", "my file.PRG", "my file.bak", "my file.PRG"},
    {"leading_blanks", "  lead.PRG", "  lead.bak", "  lead.PRG"},
    {"tab", "a\tb.PRG", "a\tb.bak", "a\tb.PRG"},
    // Not a switch: only -H, -?, -ADD and -NEW are.
    {"leading_dash", "-x.PRG", "-x.bak", "-x.PRG"},
    // A switch when typed bare, a file behind "./".
    {"help_switch_name", "-h", "-h.bak", "./-h"},
    {"language_parameter_name", "VOX(de).PRG", "VOX(de).bak", "./VOX(de).PRG"},
    {"newline", "new\nline.PRG", "new\nline.bak", "new\nline.PRG"},
    {"not_utf8", "\xff\xfe\x80.PRG", "\xff\xfe\x80.bak", "\xff\xfe\x80.PRG"},
    {"dots", "a.b.c.PRG", "a.b.c.bak", "a.b.c.PRG"},
};

class HostileName : public ::testing::TestWithParam<Name> {};

// Typed alone, the name is switched and backed up under its own spelling.
TEST_P(HostileName, SwapRewritesItByName) {
  const Name& n = GetParam();
  TempDir dir;
  dir.Write(n.name, kSource);
  const RunResult r = RunIn(VOXSWAP_PATH, {n.typed, "VOX(de)"}, dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(dir.Read(n.name), kSwitched);
  EXPECT_EQ(dir.Read(n.backup), kSource);
  std::vector<std::string> names = {n.backup, n.name};
  std::sort(names.begin(), names.end());
  EXPECT_EQ(dir.List(), names);
}

class HostileHeaderName : public ::testing::TestWithParam<Name> {};

// Named in a translation file.
TEST_P(HostileHeaderName, ApplyRewritesItByItsHeader) {
  const Name& n = GetParam();
  TempDir dir;
  dir.Write(n.name, kSource);
  dir.Write("t.vox", FileHeader(n.name) + GroupHeader(1, 2) + "  ? 'Hallo'  && VOX(de)\r\n" +
                         "? 'Hello'  && VOX(us)\r\n");
  const RunResult r = RunIn(VOXAPPLY_PATH, {"t.vox", "VOX(de)"}, dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(dir.Read(n.name), kSwitched);
  EXPECT_EQ(dir.Read(n.backup), kSource);
}

// All but the newline, which no header can hold.
std::vector<Name> HeaderNames() {
  std::vector<Name> names;
  for (const Name& n : kNames)
    if (n.name.find('\n') == std::string::npos) names.push_back(n);
  return names;
}

const auto kLabel = [](const auto& param_info) { return std::string(param_info.param.label); };
INSTANTIATE_TEST_SUITE_P(Names, HostileName, ::testing::ValuesIn(kNames), kLabel);
INSTANTIATE_TEST_SUITE_P(Names, HostileHeaderName, ::testing::ValuesIn(HeaderNames()), kLabel);

// All the names in one directory, found by patterns.
class HostileNamesTogether : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const Name& n : kNames) dir_.Write(n.name, kSource);
  }
  TempDir dir_;
};

TEST_F(HostileNamesTogether, SwapFindsEveryOneByPattern) {
  const RunResult r = RunIn(VOXSWAP_PATH, {"*", "VOX(de)"}, dir_);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  for (const Name& n : kNames) {
    EXPECT_EQ(dir_.Read(n.name), kSwitched) << n.label;
    EXPECT_EQ(dir_.Read(n.backup), kSource) << n.label;
  }
}

TEST_F(HostileNamesTogether, BareSwitchNamesAreSwitchesAndTouchNothing) {
  for (const char* typed : {"-h", "-?", "/h", "-ADD"}) {
    SCOPED_TRACE(typed);
    const Tree before = Snapshot(dir_.path());
    const RunResult r = RunIn(VOXSWAP_PATH, {typed}, dir_);
    EXPECT_EQ(r.exit_code, 0);
    const Tree after = Snapshot(dir_.path());
    EXPECT_TRUE(after == before) << Difference(before, after);
  }
}

// A file header cannot carry a line end: that file is refused, the others
// are extracted in byte order.
TEST_F(HostileNamesTogether, RepRefusesOnlyTheNameWithANewline) {
  const RunResult r = RunIn(VOXREP_PATH, {"*.PRG", "VOX(de)"}, dir_);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "VOXrep: new\nline.PRG: name cannot be written into a file header\n");
  std::string expected;
  for (const char* name : {"  lead.PRG", "-x.PRG", "VOX(de).PRG", "a\tb.PRG", "a.b.c.PRG",
                           "my file.PRG", "\xff\xfe\x80.PRG"}) {
    expected += FileHeader(name) + GroupHeader(1, 2) + GroupLine("  ? 'Hallo'", "VOX(de)") +
                GroupLine("? 'Hello'", "VOX(us)") + GroupHeader(0, 0);
  }
  EXPECT_EQ(Printable(r.out, 100000), Printable(expected, 100000));
}

TEST_F(HostileNamesTogether, CleanShowsEveryNameAsItIs) {
  const RunResult r = RunIn(VOXCLEAN_PATH, {"*.PRG", "VOX(de)"}, dir_);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::string expected;
  for (const char* name : {"  lead.PRG", "-x.PRG", "VOX(de).PRG", "a\tb.PRG", "a.b.c.PRG",
                           "my file.PRG", "new\nline.PRG", "\xff\xfe\x80.PRG"}) {
    expected += Banner(name) + "  ? 'Hallo'\r\nx := 1\r\n";
  }
  EXPECT_EQ(Printable(r.out, 100000), Printable(expected, 100000));
}

// A pattern without wildcards that names a directory is reported, as a name
// of no file is, unless a separator at its end names it as a directory;
// nothing is touched.
TEST(DirectoryPattern, IsReportedAndTouchesNothing) {
  TempDir dir;
  dir.Write("sub/A.PRG", kSource);
  dir.Write("A.PRG", kSource);
  const Tree before = Snapshot(dir.path());
  for (const char* program : {VOXSWAP_PATH, VOXREP_PATH, VOXCLEAN_PATH}) {
    const std::string name = std::string(program).substr(std::string(program).rfind('/') + 1);
    for (const char* pattern : {"sub", "sub/", "SUB", "sub/.", "sub/..", "."}) {
      SCOPED_TRACE(std::string(program) + " " + pattern);
      const RunResult r = RunIn(program, {pattern, "VOX(de)"}, dir);
      EXPECT_EQ(r.out, "");
      if (std::string(pattern).ends_with('/')) {
        // Named as a directory: nothing to list.
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(r.err, "");
      } else {
        // Named without wildcards, as a file would be: reported.
        EXPECT_EQ(r.exit_code, 1);
        // The name as on disk.
        const std::string shown = std::string(pattern) == "SUB" ? "sub" : pattern;
        EXPECT_EQ(r.err, name + ": " + shown + ": " + std::strerror(EISDIR) + "\n");
      }
      const Tree after = Snapshot(dir.path());
      EXPECT_TRUE(after == before) << Difference(before, after);
    }
  }
}

// A translation file that is a directory cannot be read: a failure.
TEST(DirectoryPattern, ApplyReportsADirectoryAsTranslationFile) {
  TempDir dir;
  dir.Write("sub/A.PRG", kSource);
  const Tree before = Snapshot(dir.path());
  const RunResult r = RunIn(VOXAPPLY_PATH, {"sub", "VOX(de)"}, dir);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "VOXapply: sub: Is a directory\n");
  const Tree after = Snapshot(dir.path());
  EXPECT_TRUE(after == before) << Difference(before, after);
}

}  // namespace
}  // namespace vox::reliability
