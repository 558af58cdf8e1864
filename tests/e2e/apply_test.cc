// VOXapply run as a program on real files in a temporary directory.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "lines.h"
#include "run_process.h"
#include "skip_on_windows.h"
#include "temp_dir.h"
#include "translation_lines.h"

namespace vox {
namespace {

using test::FileHeader;
using test::GroupHeader;
using test::kCaseBlindFileSystem;
using test::Lines;
using test::RunOptions;
using test::RunProcess;
using test::RunResult;
using test::TempDir;

constexpr std::string_view kMarker = "<<******* ERROR *******>>";

// "line 1" ... "line n".
std::vector<std::string> Numbered(int n) {
  std::vector<std::string> lines;
  for (int i = 1; i <= n; ++i) lines.push_back("line " + std::to_string(i));
  return lines;
}

const std::string kUsage =
    Lines({"VOXapply v1.2", "USAGE: ", "VOXapply [voxfile[.ext]] [VOX(language)]", "",
           "Takes the translated line groups from file",
           "[voxfile.[ext]] and applies them to the source", "file."},
          "\n");

// Runs in `dir`, with an empty standard input.
RunOptions In(const TempDir& dir) {
  RunOptions options;
  options.cwd = dir.path();
  return options;
}

class ApplyTest : public ::testing::Test {
 protected:
  RunResult Apply(const std::vector<std::string>& args, std::string stdin_data = "") {
    RunOptions options = In(dir_);
    options.stdin_data = std::move(stdin_data);
    RunResult result = RunProcess(VOXAPPLY_PATH, args, options);
    ExpectNoTemporaryFiles("");
    return result;
  }

  // No rewrite leaves its temporary files behind, whatever happened.
  void ExpectNoTemporaryFiles(const std::string& sub) {
    for (const std::string& name : dir_.List(sub)) {
      const std::string rel = sub.empty() ? name : sub + "/" + name;
      EXPECT_NE(name.rfind(".vox-", 0), 0u) << "left behind: " << rel;
      if (dir_.IsDirectory(rel)) ExpectNoTemporaryFiles(rel);
    }
  }

  TempDir dir_;
};

// The worked example: a source of 10 lines, groups at 3 (count 2, three
// languages) and 7 (count 1, two languages), applied for de by the line
// numbers (by content, a translation line in a language that the source
// group lacks refuses its group).
TEST_F(ApplyTest, TenLineExampleByteForByte) {
  const std::string source = Lines(
      {"* header comment", "PROCEDURE Main", "   ? 'Hello'  && VOX(us)", "*  ? 'Hallo'  && VOX(de)",
       "   x := 1", "   y := 2", "   ? 'Bye'  && VOX(us)", "   z := 3", "RETURN", "* end"});
  dir_.Write("MAIN.PRG", source);
  dir_.Write("t.vox",
             Lines({FileHeader("MAIN.PRG"), GroupHeader(3, 2), "   ? 'Hallo Welt'  && VOX(de)",
                    "   ? 'Hello'  && VOX(us)", "   ? 'Bonjour'  && VOX(fr)", GroupHeader(7, 1),
                    "   ? 'Tschuess'  && VOX(de)", "   ? 'Bye'  && VOX(us)", GroupHeader(0, 0)}));

  const RunResult r = Apply({"t.vox", "VOX(de)", "/FORCE"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(dir_.Read("MAIN.PRG"),
            Lines({"* header comment", "PROCEDURE Main", "   ? 'Hallo Welt'  && VOX(de)",
                   "*  ? 'Hello'  && VOX(us)", "*  ? 'Bonjour'  && VOX(fr)", "   x := 1",
                   "   y := 2", "   ? 'Tschuess'  && VOX(de)", "*  ? 'Bye'  && VOX(us)",
                   "   z := 3", "RETURN", "* end"}));
  EXPECT_EQ(dir_.Read("MAIN.bak"), source);
  EXPECT_EQ(dir_.List(), (std::vector<std::string>{"MAIN.PRG", "MAIN.bak", "t.vox"}));
}

TEST_F(ApplyTest, UsageScreen) {
  const std::vector<std::vector<std::string>> command_lines = {
      {}, {"/?"}, {"-h"}, {"t.vox", "/H"}, {"-?", "VOX(de)"}};
  for (const auto& args : command_lines) {
    dir_.Write("a.prg", "? 'x'  && VOX(us)\r\n");
    dir_.Write("t.vox", Lines({FileHeader("a.prg"), GroupHeader(1, 1), "? 'y'  && VOX(de)"}));
    const RunResult r = Apply(args);
    EXPECT_EQ(r.exit_code, 0) << args.size();
    EXPECT_EQ(r.err, kUsage);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(dir_.Read("a.prg"), "? 'x'  && VOX(us)\r\n");
    EXPECT_EQ(dir_.List(), (std::vector<std::string>{"a.prg", "t.vox"}));
  }
}

TEST_F(ApplyTest, BadLanguageParameterTouchesNothing) {
  dir_.Write("a.prg", "? 'x'  && VOX(us)\r\n");
  dir_.Write("t.vox", Lines({FileHeader("a.prg"), GroupHeader(1, 1), "? 'y'  && VOX(de)"}));
  const RunResult r = Apply({"t.vox", "VOX()"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.err, "VOX(): ERROR in language parameter" + kUsage);
  EXPECT_EQ(dir_.List(), (std::vector<std::string>{"a.prg", "t.vox"}));
}

TEST_F(ApplyTest, TranslationFileFromStandardInput) {
  dir_.Write("a.prg", Lines({"x := 1", "? 'Hello'  && VOX(us)"}));
  const std::string vox = Lines({FileHeader("a.prg"), GroupHeader(2, 1), "? 'Hallo'  && VOX(de)",
                                 "? 'Hello'  && VOX(us)", GroupHeader(0, 0)});
  const RunResult r = Apply({"VOX(de)"}, vox);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(dir_.Read("a.prg"),
            Lines({"x := 1", " ? 'Hallo'  && VOX(de)", "*? 'Hello'  && VOX(us)"}));
  EXPECT_EQ(dir_.Read("a.bak"), Lines({"x := 1", "? 'Hello'  && VOX(us)"}));
}

// A translation file saved by an editor with LF line ends, piped in.
TEST_F(ApplyTest, LfTranslationFileFromStandardInput) {
  dir_.Write("a.prg", Lines({"x := 1", "? 'Hello'  && VOX(us)"}));
  const std::string vox = FileHeader("a.prg") + "\n" + GroupHeader(2, 1) +
                          "\n? 'Hallo'  && VOX(de)\n? 'Hello'  && VOX(us)\n";
  const RunResult r = Apply({"VOX(de)"}, vox);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(dir_.Read("a.prg"),
            Lines({"x := 1", " ? 'Hallo'  && VOX(de)", "*? 'Hello'  && VOX(us)"}));
}

// One source, one translation file, one command line: the result.
struct SingleSourceCase {
  const char* name;
  std::string source;
  std::string vox;  // the translation file, naming "a.prg"
  std::string expected;
  int exit_code = 0;
  std::string message = "";  // on the console, when exit_code is 1
};

std::vector<SingleSourceCase> SingleSourceCases() {
  const std::vector<std::string> ten = Numbered(10);
  const std::vector<std::string> thirty_five = Numbered(35);
  std::vector<SingleSourceCase> cases;

  {
    // 10 and 20 are applied; 15 is rejected and 30 goes with it.
    std::vector<std::string> expected = Numbered(9);
    expected.push_back("G10  && VOX(de)");
    for (int i = 11; i <= 19; ++i) expected.push_back("line " + std::to_string(i));
    expected.push_back("G20  && VOX(de)");
    for (int i = 22; i <= 35; ++i) expected.push_back("line " + std::to_string(i));
    cases.push_back({"HeadersOutOfOrder", Lines(thirty_five),
                     Lines({FileHeader("a.prg"), GroupHeader(10, 1), "G10  && VOX(de)",
                            GroupHeader(20, 2), "G20  && VOX(de)", GroupHeader(15, 1),
                            "G15  && VOX(de)", GroupHeader(30, 1), "G30  && VOX(de)"}),
                     Lines(expected)});
  }
  cases.push_back({"CountZeroRejected", Lines(ten),
                   Lines({FileHeader("a.prg"), GroupHeader(2, 0), "G  && VOX(de)",
                          GroupHeader(5, 1), "G5  && VOX(de)"}),
                   Lines(ten)});
  cases.push_back({"CountOver100Rejected", Lines(ten),
                   Lines({FileHeader("a.prg"), GroupHeader(2, 101), "G  && VOX(de)"}), Lines(ten)});
  {
    // A count of 100 drops 100 lines.
    std::vector<std::string> source = Numbered(105);
    std::vector<std::string> expected = {"line 1", "G  && VOX(de)"};
    for (int i = 102; i <= 105; ++i) expected.push_back("line " + std::to_string(i));
    cases.push_back({"Count100Accepted", Lines(source),
                     Lines({FileHeader("a.prg"), GroupHeader(2, 100), "G  && VOX(de)"}),
                     Lines(expected)});
  }
  {
    // A header without lines drops nothing; its lines are copied before the next group.
    std::vector<std::string> expected = {"line 1", "line 2", "line 3", "line 4", "G5  && VOX(de)"};
    for (int i = 6; i <= 10; ++i) expected.push_back("line " + std::to_string(i));
    cases.push_back({"HeaderWithoutLines", Lines(ten),
                     Lines({FileHeader("a.prg"), GroupHeader(2, 2), "", "   ", GroupHeader(5, 1),
                            "G5  && VOX(de)"}),
                     Lines(expected)});
  }
  cases.push_back({"HeaderWithoutLinesAtTheEnd", Lines(ten),
                   Lines({FileHeader("a.prg"), GroupHeader(2, 2)}), Lines(ten)});
  {
    std::vector<std::string> expected = ten;
    expected.push_back(std::string(kMarker));
    expected.push_back("G12  && VOX(de)");
    cases.push_back({"GroupBeyondTheEnd", Lines(ten),
                     Lines({FileHeader("a.prg"), GroupHeader(12, 3), "G12  && VOX(de)"}),
                     Lines(expected)});
  }
  cases.push_back(
      {"IgnoredLinesAndBlankLines", Lines(ten),
       Lines({"stray text", GroupHeader(1, 1), "X  && VOX(de)", "", FileHeader("a.prg"),
              "not in a group  && VOX(de)", "  ", GroupHeader(3, 1), "", "G3  && VOX(de)", "   ",
              "*G3  && VOX(us)", "", GroupHeader(0, 0), "VOXrep: file scanning aborted!"}),
       Lines({"line 1", "line 2", " G3  && VOX(de)", "* G3  && VOX(us)", "line 4", "line 5",
              "line 6", "line 7", "line 8", "line 9", "line 10"})});
  cases.push_back({"FileHeaderWithoutGroups", "a\r\n\r\nb c  && VOX(us)\r\nlast",
                   Lines({FileHeader("a.prg")}), "a\r\n\r\nb c  && VOX(us)\r\nlast\r\n"});
  cases.push_back({"EmptySource", "",
                   Lines({FileHeader("a.prg"), GroupHeader(1, 1), "G  && VOX(de)"}),
                   Lines({"G  && VOX(de)"})});
  {
    // Long lines outside the groups survive whole; one that a group covers is dropped.
    const std::string long210(210, 'x');
    const std::string long1000(1000, 'w');
    const std::string long5000 = "? '" + std::string(5000, 'y') + "'";
    cases.push_back(
        {"LongSourceLines",
         Lines({"line 1", long210, long1000, std::string(300, 'z'), "line 5", long5000}),
         Lines({FileHeader("a.prg"), GroupHeader(4, 1), "G4  && VOX(de)"}),
         Lines({"line 1", long210, long1000, "G4  && VOX(de)", "line 5", long5000})});
  }
  {
    // A language of no line in the group gets a copy of the first one.
    cases.push_back({"MissingLanguageAdded", Lines({"? 'Hello'  && VOX(us)"}),
                     Lines({FileHeader("a.prg"), GroupHeader(1, 1), "? 'Hello'  && VOX(us)"}),
                     Lines({" ? 'Hello'  && VOX(de)", "*? 'Hello'  && VOX(us)"})});
  }
  // A target line beginning with a blank next to a line of code in column 1:
  // the layout shifts so that the "*" does not overwrite the "?".
  cases.push_back({"CommentingNeverOverwritesCode", Lines({"? 'Hello'  && VOX(us)"}),
                   Lines({FileHeader("a.prg"), GroupHeader(1, 1), " ? 'Hallo'  && VOX(de)",
                          "? 'Hello'  && VOX(us)"}),
                   Lines({"  ? 'Hallo'  && VOX(de)", "*? 'Hello'  && VOX(us)"})});
  // An LF source keeps LF, its marker lines too; the translation file may be LF too.
  cases.push_back({"LfSourceKeepsLf", "one\ntwo\n",
                   Lines({FileHeader("a.prg"), GroupHeader(4, 1), "G  && VOX(de)"}, "\n"),
                   "one\ntwo\n" + std::string(kMarker) + "\nG  && VOX(de)\n"});
  cases.push_back(
      {"OverlappingGroupRejected", Lines(ten),
       Lines({FileHeader("a.prg"), GroupHeader(2, 3), "G2  && VOX(de)", GroupHeader(4, 1),
              "G4  && VOX(de)", GroupHeader(8, 1), "G8  && VOX(de)"}),
       Lines({"line 1", "G2  && VOX(de)", "line 5", "line 6", "line 7", "line 8", "line 9",
              "line 10"})});
  {
    // The farthest group start still written: 65535 lines beyond the end.
    std::vector<std::string> expected = ten;
    for (int i = 0; i < 65534; ++i) expected.push_back(std::string(kMarker));
    expected.push_back("G  && VOX(de)");
    cases.push_back({"GroupAtTheFarthestLine", Lines(ten),
                     Lines({FileHeader("a.prg"), GroupHeader(10 + 65535, 1), "G  && VOX(de)"}),
                     Lines(expected)});
  }
  {
    // One line farther: the group and the rest of its section are rejected.
    std::vector<std::string> expected = {"G1  && VOX(de)"};
    for (int i = 2; i <= 10; ++i) expected.push_back("line " + std::to_string(i));
    cases.push_back({"GroupTooFarBeyondTheEnd", Lines(ten),
                     Lines({FileHeader("a.prg"), GroupHeader(1, 1), "G1  && VOX(de)",
                            GroupHeader(10 + 65536, 1), "G  && VOX(de)", GroupHeader(10 + 65600, 1),
                            "H  && VOX(de)"}),
                     Lines(expected), 1,
                     "VOXapply: a.prg: group for line 65546 lies more than 65535 lines beyond "
                     "the end of the file, rest of section skipped\n"});
  }
  return cases;
}

// The line-number rule of /FORCE.
TEST_F(ApplyTest, SingleSourceTable) {
  for (const SingleSourceCase& c : SingleSourceCases()) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("a.prg", c.source);
    dir.Write("t.vox", c.vox);
    // Groups over lines that are no string groups: the line-number rule.
    const RunResult r = RunProcess(VOXAPPLY_PATH, {"t.vox", "VOX(de)", "/FORCE"}, In(dir));
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_EQ(r.err, c.message);
    // A source whose content would not change (but for the line end of its
    // last line) is left as it is, without a backup.
    const bool unchanged = c.expected == c.source || c.expected == c.source + "\r\n";
    const std::string result = dir.Read("a.prg");
    const std::string& expected = unchanged ? c.source : c.expected;
    EXPECT_EQ(result.size(), expected.size());
    EXPECT_TRUE(result == expected) << result.substr(0, 2000);
    if (unchanged) {
      EXPECT_EQ(dir.List(), (std::vector<std::string>{"a.prg", "t.vox"}));
    } else {
      EXPECT_EQ(dir.Read("a.bak"), c.source);
      EXPECT_EQ(dir.List(), (std::vector<std::string>{"a.bak", "a.prg", "t.vox"}));
    }
  }
}

TEST_F(ApplyTest, TwoSourcesInOneFile) {
  dir_.Write("a.prg", Lines({"a1", "a2"}));
  dir_.Write("b.prg", Lines({"b1", "b2", "b3"}));
  dir_.Write("t.vox",
             Lines({FileHeader("a.prg"), GroupHeader(2, 1), "A2  && VOX(de)", GroupHeader(0, 0),
                    FileHeader("b.prg"), GroupHeader(1, 1), "B1  && VOX(de)", GroupHeader(3, 1),
                    "B3  && VOX(de)", GroupHeader(0, 0)}));
  const RunResult r = Apply({"t.vox", "VOX(de)", "/FORCE"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(dir_.Read("a.prg"), Lines({"a1", "A2  && VOX(de)"}));
  EXPECT_EQ(dir_.Read("b.prg"), Lines({"B1  && VOX(de)", "b2", "B3  && VOX(de)"}));
  EXPECT_EQ(dir_.Read("a.bak"), Lines({"a1", "a2"}));
  EXPECT_EQ(dir_.Read("b.bak"), Lines({"b1", "b2", "b3"}));
}

TEST_F(ApplyTest, DosNameAppliesToTheFileUnderItsOwnSpelling) {
  dir_.Write("src/main.prg", Lines({"x", "? 'Hi'  && VOX(us)"}));
  dir_.Write("old.bak", "unrelated");
  dir_.Write("t.vox", Lines({FileHeader("SRC\\MAIN.PRG"), GroupHeader(2, 1),
                             "? 'Hallo'  && VOX(de)", "? 'Hi'  && VOX(us)"}));
  const RunResult r = Apply({"t.vox", "vox(DE)"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(dir_.List(), (std::vector<std::string>{"old.bak", "src", "t.vox"}));
  EXPECT_EQ(dir_.List("src"),
            (std::vector<std::string>{kCaseBlindFileSystem ? "MAIN.bak" : "main.bak", "main.prg"}));
  EXPECT_EQ(dir_.Read("src/main.prg"),
            Lines({"x", " ? 'Hallo'  && VOX(de)", "*? 'Hi'  && VOX(us)"}));
  EXPECT_EQ(dir_.Read("src/main.bak"), Lines({"x", "? 'Hi'  && VOX(us)"}));
}

TEST_F(ApplyTest, OlderBackupIsReplacedUnderItsOwnSpelling) {
  dir_.Write("main.prg", Lines({"new"}));
  dir_.Write("MAIN.BAK", "older");
  dir_.Write("t.vox", Lines({FileHeader("Main.Prg"), GroupHeader(1, 1), "N  && VOX(de)"}));
  const RunResult r = Apply({"t.vox", "VOX(de)", "/FORCE"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(dir_.List(), (std::vector<std::string>{"MAIN.BAK", "main.prg", "t.vox"}));
  EXPECT_EQ(dir_.Read("MAIN.BAK"), Lines({"new"}));
  EXPECT_EQ(dir_.Read("main.prg"), Lines({"N  && VOX(de)"}));
}

// VOXrep a project, translate the de lines, VOXapply them back.
TEST_F(ApplyTest, RoundTripThroughTheExtractor) {
  dir_.Write("A.PRG", Lines({"? 'Hello'  && VOX(us)", "x := 1", "? 'World'"}));
  dir_.Write("B.PRG",
             Lines({"   ? 'Yes'  && VOX(us)", "*  ? 'Ja'  && VOX(de)", "y := 'q'  && VOX()"}));
  dir_.Write("C.PRG", "x := 1");
  const RunResult rep = RunProcess(VOXREP_PATH, {"*.PRG", "VOX(de)"}, In(dir_));
  ASSERT_EQ(rep.exit_code, 0) << rep.err;

  // The translator's work: new texts in the lines of the target language.
  const std::vector<std::pair<std::string, std::string>> translations = {
      {"'Hello'", "'Hallo'"}, {"'World'", "'Welt'"}, {"'Ja'", "'Jawohl'"}};
  std::string vox;
  size_t start = 0;
  while (start < rep.out.size()) {
    size_t end = rep.out.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    std::string line = rep.out.substr(start, end - start);
    if (line.ends_with("  && VOX(de)") && !line.starts_with("*==>")) {
      for (const auto& [from, to] : translations) {
        if (size_t at = line.find(from); at != std::string::npos) line.replace(at, from.size(), to);
      }
    }
    vox += line + "\r\n";
    start = end + 2;
  }
  ASSERT_NE(vox, rep.out);  // something was translated
  dir_.Write("de.vox", vox);

  const RunResult r = Apply({"de.vox", "VOX(de)"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // The plain string line stays, as the us line.
  EXPECT_EQ(dir_.Read("A.PRG"), Lines({" ? 'Hallo'  && VOX(de)", "*? 'Hello'  && VOX(us)", "x := 1",
                                       " ? 'Welt'  && VOX(de)", "*? 'World'  && VOX(us)"}));
  EXPECT_EQ(dir_.Read("B.PRG"),
            Lines({"   ? 'Jawohl'  && VOX(de)", "*  ? 'Yes'  && VOX(us)", "y := 'q'  && VOX()"}));
  // A source without groups comes out as it was: it is not rewritten.
  EXPECT_EQ(dir_.Read("C.PRG"), "x := 1");
  EXPECT_FALSE(dir_.Exists("C.bak"));
  EXPECT_EQ(dir_.Read("A.bak"), Lines({"? 'Hello'  && VOX(us)", "x := 1", "? 'World'"}));
}

// The target language already stands in the source as a commented line; its
// code begins with a blank where the "*" was. Applying the re-extracted file
// must keep every character of the other language's code.
TEST_F(ApplyTest, ReExtractedGroupKeepsTheOtherLanguagesCode) {
  const std::string source = Lines({"? 'Hello'  && VOX(us)", "*? 'Hallo'  && VOX(de)", "RETURN"});
  dir_.Write("A.PRG", source);
  const RunResult rep = RunProcess(VOXREP_PATH, {"A.PRG", "VOX(de)"}, In(dir_));
  ASSERT_EQ(rep.exit_code, 0) << rep.err;
  dir_.Write("t.vox", rep.out);

  const RunResult r = Apply({"t.vox", "VOX(de)"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(dir_.Read("A.PRG"),
            Lines({"  ? 'Hallo'  && VOX(de)", "*? 'Hello'  && VOX(us)", "RETURN"}));
}

TEST_F(ApplyTest, GroupOverflowLeavesTheSourceInHandUntouched) {
  dir_.Write("a.prg", Lines({"a1"}));
  dir_.Write("b.prg", Lines({"b1", "b2"}));
  dir_.Write("c.prg", Lines({"c1"}));
  std::string vox = Lines({FileHeader("a.prg"), GroupHeader(1, 1), "A1  && VOX(de)",
                           FileHeader("b.prg"), GroupHeader(1, 1)});
  for (int i = 0; i < 101; ++i)
    vox += "L" + std::to_string(i) + "  && VOX(l" + std::to_string(i) + ")\r\n";
  vox += Lines({FileHeader("c.prg"), GroupHeader(1, 1), "C1  && VOX(de)"});
  dir_.Write("t.vox", vox);

  const RunResult r = Apply({"t.vox", "VOX(de)", "-force"});
  EXPECT_EQ(r.exit_code, 201);
  EXPECT_EQ(r.err, "*** OUT OF MEMORY ***\n");
  EXPECT_EQ(dir_.Read("a.prg"), Lines({"A1  && VOX(de)"}));
  EXPECT_EQ(dir_.Read("b.prg"), Lines({"b1", "b2"}));
  EXPECT_EQ(dir_.Read("c.prg"), Lines({"c1"}));
  EXPECT_EQ(dir_.List(), (std::vector<std::string>{"a.bak", "a.prg", "b.prg", "c.prg", "t.vox"}));
}

// A full group that lacks the target language has no room for its line.
TEST_F(ApplyTest, FullGroupWithoutTargetLanguageOverflows) {
  dir_.Write("a.prg", Lines({"a1"}));
  std::string vox = Lines({FileHeader("a.prg"), GroupHeader(1, 1)});
  for (int i = 0; i < 100; ++i) vox += "L  && VOX(l" + std::to_string(i) + ")\r\n";
  dir_.Write("t.vox", vox);
  const RunResult r = Apply({"t.vox", "VOX(de)", "-force"});
  EXPECT_EQ(r.exit_code, 201);
  EXPECT_EQ(dir_.Read("a.prg"), Lines({"a1"}));
  EXPECT_EQ(dir_.List(), (std::vector<std::string>{"a.prg", "t.vox"}));
}

// Sections whose file cannot be rewritten are skipped with a message; the
// sections around them are applied.
TEST_F(ApplyTest, SkippedSections) {
  const struct {
    const char* name;
    std::string header_name;
    std::string message;
  } cases[] = {
      {"Missing", "missing.prg", "VOXapply: missing.prg: No such file or directory\n"},
      {"ReadOnly", "ro.prg", "VOXapply: ro.prg: Permission denied\n"},
      {"Backup", "keep.bak", "VOXapply: keep.bak: is a backup file, section skipped\n"},
      {"LinkToBackup", "link.prg",
       "VOXapply: link.prg: is a link to a backup file, section skipped\n"},
      {"Directory", "sub", "VOXapply: sub: Is a directory\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("a.prg", Lines({"? 'a1'"}));
    dir.Write("z.prg", Lines({"? 'z1'"}));
    dir.Write("ro.prg", Lines({"r1"}));
    dir.MakeReadOnly("ro.prg");
    dir.Write("keep.bak", Lines({"k1"}));
    const bool links = dir.MakeSymlink("keep.bak", "link.prg");
    if (!links && c.header_name == "link.prg") continue;
    dir.MakeDir("sub");
    std::string vox = Lines({FileHeader("a.prg"), GroupHeader(1, 1), "? 'A1'  && VOX(de)",
                             FileHeader(c.header_name), GroupHeader(1, 1)});
    // A skipped section's lines are ignored, a 101-line group too.
    for (int i = 0; i < 101; ++i) vox += "X  && VOX(de)\r\n";
    vox += Lines({FileHeader("z.prg"), GroupHeader(1, 1), "? 'Z1'  && VOX(de)"});
    dir.Write("t.vox", vox);

    for (const bool force : {false, true}) {
      SCOPED_TRACE(force ? "/FORCE" : "by content");
      dir.Write("a.prg", Lines({"? 'a1'"}));
      dir.Write("z.prg", Lines({"? 'z1'"}));
      std::vector<std::string> args = {"t.vox", "VOX(de)"};
      if (force) args.push_back("/FORCE");
      const RunResult r = RunProcess(VOXAPPLY_PATH, args, In(dir));
      EXPECT_EQ(r.exit_code, 1);
      EXPECT_EQ(r.err, c.message);
      // By content the plain line stays as the us line; /FORCE replaces it.
      EXPECT_EQ(dir.Read("a.prg"), force ? Lines({"? 'A1'  && VOX(de)"})
                                         : Lines({" ? 'A1'  && VOX(de)", "*? 'a1'  && VOX(us)"}));
      EXPECT_EQ(dir.Read("z.prg"), force ? Lines({"? 'Z1'  && VOX(de)"})
                                         : Lines({" ? 'Z1'  && VOX(de)", "*? 'z1'  && VOX(us)"}));
      EXPECT_EQ(dir.Read("ro.prg"), Lines({"r1"}));
      EXPECT_EQ(dir.Read("keep.bak"), Lines({"k1"}));
      std::vector<std::string> names = {"a.bak", "a.prg", "keep.bak", "link.prg", "ro.prg",
                                        "sub",   "t.vox", "z.bak",    "z.prg"};
      if (!links) names.erase(names.begin() + 3);
      EXPECT_EQ(dir.List(), names);
      EXPECT_EQ(dir.List("sub"), std::vector<std::string>{});
    }
  }
}

// A header naming the backup that an earlier section of the run makes, under
// another spelling: a dry run foretells the real run's message, which names
// the backup as it stands on disk; also when a section between them names
// its source through another spelling of the directory, after which the
// directory is listed again.
TEST_F(ApplyTest, BackupMadeEarlierInTheRunIsReportedAsOnDisk) {
  VOX_SKIP_ON_WINDOWS(
      "a case-blind file system finds A.BAK as spelled, so the real run names the header's "
      "spelling while the dry run names the backup it made");
  for (const bool between : {false, true}) {
    dir_.Clear();
    std::vector<std::string> lines = {FileHeader("a.prg"), GroupHeader(1, 1), "? 'A1'  && VOX(de)"};
    if (between) {
      for (const std::string& line :
           {FileHeader("./b.prg"), GroupHeader(1, 1), std::string("? 'B1'  && VOX(de)")})
        lines.push_back(line);
    }
    for (const std::string& line :
         {FileHeader("A.BAK"), GroupHeader(1, 1), std::string("? 'X'  && VOX(de)")})
      lines.push_back(line);
    for (const char* mode : {"/CHECK", "VOX(de)"}) {
      SCOPED_TRACE(std::string(mode) + (between ? ", a section between" : ""));
      dir_.Write("a.prg", Lines({"? 'a1'"}));
      dir_.Write("b.prg", Lines({"? 'b1'"}));
      dir_.Write("t.vox", Lines(lines));
      const RunResult r = Apply({"t.vox", "VOX(de)", mode});
      EXPECT_EQ(r.exit_code, 1);
      EXPECT_EQ(r.err, "VOXapply: a.bak: is a backup file, section skipped\n");
    }
    EXPECT_EQ(dir_.Read("a.prg"), Lines({" ? 'A1'  && VOX(de)", "*? 'a1'  && VOX(us)"}));
    EXPECT_EQ(dir_.Read("a.bak"), Lines({"? 'a1'"}));
  }
}

// A directory standing under the backup's name fails the rewrite; a dry run
// foretells that failure instead of finding nothing wrong.
TEST_F(ApplyTest, DirectoryUnderTheBackupNameFailsTheDryRunAsTheRealOne) {
  for (const char* mode : {"/CHECK", "VOX(de)"}) {
    SCOPED_TRACE(mode);
    dir_.Write("a.prg", Lines({"? 'a1'"}));
    dir_.Write("a.bak/kept", "k");
    dir_.Write("t.vox", Lines({FileHeader("a.prg"), GroupHeader(1, 1), "? 'A1'  && VOX(de)"}));
    const RunResult r = Apply({"t.vox", "VOX(de)", mode});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "VOXapply: a.bak: Is a directory\n");
    EXPECT_EQ(dir_.Read("a.prg"), Lines({"? 'a1'"}));
    EXPECT_EQ(dir_.List("a.bak"), std::vector<std::string>{"kept"});
  }
}

// A source named a second time, by any spelling or link, from the same or a
// later translation file, is not rewritten again.
TEST_F(ApplyTest, SameSourceIsRewrittenOnce) {
  const struct {
    const char* name;
    std::string first_vox;
    std::string second_vox;  // empty: no second translation file
    std::string message;
  } cases[] = {
      {"SameFileOtherCase",
       Lines({FileHeader("main.prg"), GroupHeader(1, 1), "? 'M1'  && VOX(de)",
              FileHeader("MAIN.PRG"), GroupHeader(2, 1), "? 'M2'  && VOX(de)"}),
       "",
       std::string("VOXapply: ") + (kCaseBlindFileSystem ? "MAIN.PRG" : "main.prg") +
           ": already rewritten in this run, section skipped\n"},
      {"ThroughALink",
       Lines({FileHeader("main.prg"), GroupHeader(1, 1), "? 'M1'  && VOX(de)",
              FileHeader("alias.prg"), GroupHeader(2, 1), "? 'M2'  && VOX(de)"}),
       "", "VOXapply: alias.prg: already rewritten in this run, section skipped\n"},
      {"LaterTranslationFile",
       Lines({FileHeader("main.prg"), GroupHeader(1, 1), "? 'M1'  && VOX(de)"}),
       Lines({FileHeader("./Main.prg"), GroupHeader(2, 1), "? 'M2'  && VOX(de)"}),
       std::string("VOXapply: ") + (kCaseBlindFileSystem ? "./Main.prg" : "./main.prg") +
           ": already rewritten in this run, section skipped\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string source = Lines({"? 'm1'", "? 'm2'", "m3"});
    dir.Write("main.prg", source);
    if (!dir.MakeSymlink("main.prg", "alias.prg") && std::string(c.name) == "ThroughALink")
      continue;
    dir.Write("1.vox", c.first_vox);
    std::vector<std::string> args = {"1.vox"};
    if (!c.second_vox.empty()) {
      dir.Write("2.vox", c.second_vox);
      args.push_back("2.vox");
    }
    args.push_back("VOX(de)");
    const RunResult r = RunProcess(VOXAPPLY_PATH, args, In(dir));
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(dir.Read("main.prg"),
              Lines({" ? 'M1'  && VOX(de)", "*? 'm1'  && VOX(us)", "? 'm2'", "m3"}));
    EXPECT_EQ(dir.Read("main.bak"), source);
  }
}

TEST_F(ApplyTest, LongTranslationLineStopsTheReading) {
  const struct {
    const char* name;
    bool from_stdin;
    std::string message;
  } cases[] = {
      {"NamedFile", false, "VOXapply: t.vox: line 5 is too long, reading stopped\n"},
      {"StandardInput", true, "VOXapply: (standard input): line 5 is too long, reading stopped\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("a.prg", Lines({"? 'a1'", "a2", "? 'a3'"}));
    dir.Write("b.prg", Lines({"? 'b1'"}));
    const std::string vox =
        Lines({FileHeader("a.prg"), GroupHeader(1, 1), "? 'A1'  && VOX(de)", GroupHeader(3, 1),
               "? '" + std::string(200, 'x') + "'  && VOX(de)", FileHeader("b.prg"),
               GroupHeader(1, 1), "? 'B1'  && VOX(de)"});
    dir.Write("t.vox", vox);
    std::vector<std::string> args = {"VOX(de)"};
    RunOptions options = In(dir);
    if (c.from_stdin) {
      options.stdin_data = vox;
    } else {
      args.insert(args.begin(), "t.vox");
    }
    const RunResult r = RunProcess(VOXAPPLY_PATH, args, options);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, c.message);
    // The group before the long line is applied and the source completed.
    EXPECT_EQ(dir.Read("a.prg"),
              Lines({" ? 'A1'  && VOX(de)", "*? 'a1'  && VOX(us)", "a2", "? 'a3'"}));
    EXPECT_EQ(dir.Read("b.prg"), Lines({"? 'b1'"}));
    EXPECT_FALSE(dir.Exists("b.bak"));
  }
}

// A translation file that holds a NUL byte is no translation file: the
// reading stops there, the section in hand is not applied, and a line of
// 210 characters or more without end stops the reading at its 210th.
TEST_F(ApplyTest, NulByteOrEndlessLineStopsTheReadingAtOnce) {
  const struct {
    const char* name;
    std::string vox;
    std::string message;
  } cases[] = {
      {"NulInAGroupLine",
       Lines({FileHeader("a.prg"), GroupHeader(1, 1), std::string("? 'A1'\0  && VOX(de)", 19)}),
       "VOXapply: (standard input): line 3: NUL byte, not a translation file\n"},
      {"NulInTheFirstLine", std::string(3, '\0') + Lines({FileHeader("a.prg")}),
       "VOXapply: (standard input): line 1: NUL byte, not a translation file\n"},
      {"EndlessLine", Lines({FileHeader("a.prg")}) + std::string(1 << 20, 'y'),
       "VOXapply: (standard input): line 2 is too long, reading stopped\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir_.Write("a.prg", Lines({"? 'a1'"}));
    const RunResult r = Apply({"VOX(de)"}, c.vox);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(dir_.Read("a.prg"), Lines({"? 'a1'"}));
    EXPECT_EQ(dir_.List(), std::vector<std::string>{"a.prg"});
  }
#ifndef _WIN32
  const RunResult r = Apply({"/dev/zero", "VOX(de)"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "VOXapply: /dev/zero: line 1: NUL byte, not a translation file\n");
#endif
}

TEST_F(ApplyTest, SeveralTranslationFiles) {
  dir_.Write("a.prg", Lines({"a1"}));
  dir_.Write("b.prg", Lines({"b1"}));
  dir_.Write("1.vox", Lines({FileHeader("a.prg"), GroupHeader(1, 1), "A1  && VOX(fr)"}));
  dir_.Write("3.vox", Lines({FileHeader("b.prg"), GroupHeader(1, 1), "B1  && VOX(fr)"}));
  const RunResult r = Apply({"1.vox", "2.vox", "3.vox", "VOX(fr)", "/FORCE"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "VOXapply: 2.vox: No such file or directory\n");
  EXPECT_EQ(dir_.Read("a.prg"), Lines({"A1  && VOX(fr)"}));
  EXPECT_EQ(dir_.Read("b.prg"), Lines({"B1  && VOX(fr)"}));
}

// A file that holds no file header is no translation file (a source named by
// mistake, a UTF-16 file, headers indented with tabs); an empty one, or one of
// blank lines, is an empty translation.
TEST_F(ApplyTest, FileWithoutHeadersIsNoTranslationFile) {
  const struct {
    const char* name;
    std::string content;
    int exit_code;
    std::string message;
  } cases[] = {
      {"GroupsWithoutFileHeader", Lines({GroupHeader(1, 1), "? 'A1'  && VOX(de)", "a.prg"}), 1,
       "VOXapply: t.vox: no file header found: not a translation file\n"},
      {"ASource", Lines({"PROCEDURE Main", "   ? 'Hello'  && VOX(us)", "RETURN"}), 1,
       "VOXapply: t.vox: no file header found: not a translation file\n"},
      // Its NUL bytes tell at once.
      {"Utf16", std::string("\xFF\xFE*\0=\0=\0>\0 \0F\0i\0l\0e\0 \0[\0a\0]\0\r\0\n\0", 32), 1,
       "VOXapply: t.vox: line 1: NUL byte, not a translation file\n"},
      {"TabBeforeHeader", Lines({"\t*==>  File  [a.prg]  && VOX(de)", GroupHeader(1, 1), "x"}), 1,
       "VOXapply: t.vox: no file header found: not a translation file\n"},
      {"Empty", "", 0, ""},
      {"BlankLines", Lines({"", "   "}), 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* mode : {"/CHECK", "/FORCE", "VOX(de)"}) {
      dir_.Write("a.prg", Lines({"? 'a1'"}));
      dir_.Write("t.vox", c.content);
      const RunResult r = Apply({"t.vox", "VOX(de)", mode});
      EXPECT_EQ(r.exit_code, c.exit_code) << mode;
      EXPECT_EQ(r.err, c.message) << mode;
      EXPECT_EQ(dir_.List(), (std::vector<std::string>{"a.prg", "t.vox"}));
      EXPECT_EQ(dir_.Read("a.prg"), Lines({"? 'a1'"}));
    }
  }
}

}  // namespace
}  // namespace vox
