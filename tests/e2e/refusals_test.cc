// What the programs refuse to act on, and leave untouched: a language whose
// tag cannot be read back, a file header that names no file. The programs run
// on real files in a temporary directory.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "run_process.h"
#include "temp_dir.h"

namespace vox {
namespace {

using test::RunIn;
using test::RunResult;
using test::TempDir;
using Names = std::vector<std::string>;

// A language whose tag could not be read back from the lines written with it
// is a command-line error: the source is not touched.
TEST(RefusedLanguageTest, SwitchToAnUnreadableLanguageTouchesNothing) {
  const struct {
    std::string source;
    std::string language;
  } cases[] = {
      {"? 'Hi'  && VOX(us)\r\n*? 'Hallo'  && VOX(de)\r\n", "VOX(a&&b)"},
      {"? 'Hi'  && VOX(us)\r\n*? 'Hallo'  && VOX(de)\r\n", "VOX(de\r)"},
      {"? 'Hi'  && VOX(us)\n*? 'Hallo'  && VOX(de)\n", "VOX(d\ne)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    TempDir dir;
    dir.Write("a.prg", c.source);
    const RunResult r = RunIn(VOXSWAP_PATH, {"a.prg", c.language}, dir);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.err.rfind("VOX(): ERROR in language parameter", 0), 0u) << r.err;
    EXPECT_EQ(dir.Read("a.prg"), c.source);
    EXPECT_EQ(dir.List(), Names{"a.prg"});
  }
}

// A file header whose name holds a NUL byte names no file; the file named by
// the part before the NUL must not be rewritten in its place.
TEST(RefusedHeaderNameTest, HeaderNameWithNulRewritesNothing) {
  const std::string source = "? 'Hello'  && VOX(us)\r\nreturn\r\n";
  const std::string header_name = std::string("a.prg\0x", 7);
  const std::string group = "[]" + std::string(71, '-') + "[1:1]\r\n? 'Hallo'  && VOX(de)\r\n";
  TempDir dir;
  dir.Write("a.prg", source);
  dir.Write("b.prg", source);
  dir.Write("t.vox", "*==>  File  [" + header_name + "]  && VOX(de)\r\n" + group +
                         "*==>  File  [b.prg]  && VOX(de)\r\n" + group);
  const RunResult r = RunIn(VOXAPPLY_PATH, {"t.vox", "VOX(de)", "/FORCE"}, dir);
  EXPECT_EQ(r.exit_code, 1);
  // A NUL byte makes it no translation file at once: nothing is applied.
  EXPECT_EQ(r.err, "VOXapply: t.vox: line 1: NUL byte, not a translation file\n");
  EXPECT_EQ(dir.Read("a.prg"), source);
  EXPECT_EQ(dir.Read("b.prg"), source);
  EXPECT_EQ(dir.List(), (Names{"a.prg", "b.prg", "t.vox"}));
}

// A name given without wildcards that leads to a directory or a FIFO is
// reported by every program, as a name that leads nowhere is, and the other
// files are done.
TEST(RefusedLiteralNameTest, NameOfNoRegularFileIsReportedByEveryProgram) {
  const struct {
    const char* program;
    const char* name;
    std::vector<std::string> args;  // after the name
  } programs[] = {
      {VOXSWAP_PATH, "VOXswap", {"a.prg", "VOX(de)"}},
      {VOXREP_PATH, "VOXrep", {"a.prg", "VOX(de)"}},
      {VOXCLEAN_PATH, "VOXclean", {"a.prg", "VOX(de)"}},
  };
  const std::string source = "? 'Hi'  && VOX(us)\r\n* ? 'Hallo'  && VOX(de)\r\n";
  for (const auto& p : programs) {
    SCOPED_TRACE(p.name);
    TempDir dir;
    dir.Write("a.prg", source);
    dir.Write("sub.prg/x", "");
    std::vector<std::string> args = {"sub.prg"};
    args.insert(args.end(), p.args.begin(), p.args.end());
    const RunResult r = RunIn(p.program, args, dir);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, std::string(p.name) + ": sub.prg: " + std::strerror(EISDIR) + "\n");
    // The file beside it is done.
    EXPECT_NE(r.out + dir.Read("a.prg"), source);
  }
}

}  // namespace
}  // namespace vox
