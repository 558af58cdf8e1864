// A translation file among the sources of VOXswap and VOXrep: a file whose
// first line that is not blank is a file header is no source. It is left
// untouched and gets no section, with one console line: a failure when it
// was named, a note when a wildcard matched it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lines.h"
#include "run_process.h"
#include "temp_dir.h"

namespace vox {
namespace {

using test::Lines;
using test::RunIn;
using test::RunResult;
using test::TempDir;
using Names = std::vector<std::string>;

const std::string kSource = Lines({"? 'Hello'  && VOX(us)", "* ? 'Hallo'  && VOX(de)", "x := 1"});
const std::string kTranslation =
    Lines({"", "*==>  File  [A.PRG]  && VOX(it)", "[]" + std::string(71, '-') + "[1:2]",
           "? 'Ciao'  && VOX(it)", "? 'Hello'  && VOX(us)", " ? 'Hallo'  && VOX(de)",
           "[]" + std::string(73, '-') + "[0:0]"});

void WriteTree(const TempDir& dir) {
  dir.Write("A.PRG", kSource);
  dir.Write("it.vox", kTranslation);
  // A translation file under a source's extension is found by its content.
  dir.Write("OLD.PRG", kTranslation);
}

std::string Skipped(const char* program, const char* name) {
  return std::string(program) + ": " + name + ": skipped, it is a translation file\n";
}

TEST(TranslationFileSkip, SwapLeavesTranslationFilesAlone) {
  const struct {
    Names args;
    int exit_code;
    std::string err;
    bool source_switched;
  } cases[] = {
      {{"it.vox", "VOX(de)"}, 1, Skipped("VOXswap", "it.vox"), false},
      {{"*.PRG", "VOX(de)"}, 0, Skipped("VOXswap", "OLD.PRG"), true},
      {{"*", "VOX(de)"}, 0, Skipped("VOXswap", "OLD.PRG") + Skipped("VOXswap", "it.vox"), true},
      {{"A.PRG", "old.prg", "VOX(de)"}, 1, Skipped("VOXswap", "OLD.PRG"), true},
      // Named after a wildcard listed it: named all the same.
      {{"*", "it.vox", "VOX(de)"},
       1,
       Skipped("VOXswap", "OLD.PRG") + Skipped("VOXswap", "it.vox"),
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    TempDir dir;
    WriteTree(dir);
    const RunResult r = RunIn(VOXSWAP_PATH, c.args, dir);
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(dir.Read("it.vox"), kTranslation);
    EXPECT_EQ(dir.Read("OLD.PRG"), kTranslation);
    EXPECT_EQ(dir.Read("A.PRG") != kSource, c.source_switched);
    EXPECT_EQ(dir.List(), c.source_switched ? (Names{"A.PRG", "A.bak", "OLD.PRG", "it.vox"})
                                            : (Names{"A.PRG", "OLD.PRG", "it.vox"}));
  }
}

TEST(TranslationFileSkip, RepGivesATranslationFileNoSection) {
  TempDir dir;
  WriteTree(dir);
  const RunResult alone = RunIn(VOXREP_PATH, {"A.PRG", "VOX(it)"}, dir);
  ASSERT_EQ(alone.exit_code, 0);
  ASSERT_EQ(alone.out.rfind("*==>  File  [A.PRG]  && VOX(it)\r\n", 0), 0u) << alone.out;

  const struct {
    Names args;
    int exit_code;
    std::string out;
    std::string err;
  } cases[] = {
      {{"it.vox", "VOX(it)"}, 1, "", Skipped("VOXrep", "it.vox")},
      {{"*.*", "VOX(it)"},
       0,
       alone.out,
       Skipped("VOXrep", "OLD.PRG") + Skipped("VOXrep", "it.vox")},
      {{"old.prg", "A.PRG", "VOX(it)"}, 1, alone.out, Skipped("VOXrep", "OLD.PRG")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const RunResult r = RunIn(VOXREP_PATH, c.args, dir);
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
  EXPECT_EQ(dir.List(), (Names{"A.PRG", "OLD.PRG", "it.vox"}));
}

// With /PO the same: a translation file gives no entries.
TEST(TranslationFileSkip, RepGivesATranslationFileNoPoEntries) {
  TempDir dir;
  WriteTree(dir);
  const RunResult alone = RunIn(VOXREP_PATH, {"A.PRG", "VOX(it)", "/PO"}, dir);
  ASSERT_EQ(alone.exit_code, 0);
  const std::string project = "Project-Id-Version: A.PRG\\n";
  const size_t project_at = alone.out.find(project);
  const size_t header_end = alone.out.find("\n\n") + 2;
  ASSERT_NE(project_at, std::string::npos) << alone.out;
  ASSERT_NE(alone.out.find("msgctxt \"A.PRG\"", header_end), std::string::npos) << alone.out;
  // A.PRG's file for the patterns `patterns`: its header, and its entries.
  const auto po = [&](const std::string& patterns, bool entries) {
    std::string text = alone.out.substr(0, entries ? alone.out.size() : header_end);
    return text.replace(project_at, project.size(), "Project-Id-Version: " + patterns + "\\n");
  };

  const struct {
    Names args;
    int exit_code;
    std::string out;
    std::string err;
  } cases[] = {
      {{"it.vox", "VOX(it)", "/PO"}, 1, po("it.vox", false), Skipped("VOXrep", "it.vox")},
      {{"*.*", "VOX(it)", "/PO"},
       0,
       po("*.*", true),
       Skipped("VOXrep", "OLD.PRG") + Skipped("VOXrep", "it.vox")},
      {{"old.prg", "A.PRG", "VOX(it)", "/PO"},
       1,
       po("old.prg A.PRG", true),
       Skipped("VOXrep", "OLD.PRG")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const RunResult r = RunIn(VOXREP_PATH, c.args, dir);
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
  EXPECT_EQ(dir.List(), (Names{"A.PRG", "OLD.PRG", "it.vox"}));
}

// A source that only mentions a file header further down, or in a line with
// other text before it, is a source.
TEST(TranslationFileSkip, OnlyTheFirstLineWithContentCounts) {
  const std::string later = Lines({"x := 1", "*==>  File  [A.PRG]  && VOX(it)"}) + kSource;
  const std::string inline_header =
      Lines({"? '*==>  File  [A.PRG]'  && VOX(us)", "* ? 'Hallo'  && VOX(de)"});
  for (const std::string& source : {later, inline_header}) {
    TempDir dir;
    dir.Write("A.PRG", source);
    const RunResult r = RunIn(VOXSWAP_PATH, {"A.PRG", "VOX(de)"}, dir);
    EXPECT_EQ(r.exit_code, 0) << source;
    EXPECT_EQ(r.err, "") << source;
    EXPECT_EQ(dir.Read("A.bak"), source);
  }
}

}  // namespace
}  // namespace vox
