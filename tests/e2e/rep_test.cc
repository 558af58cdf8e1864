/*
 * Runs the extractor as a separate process on small sources in a temporary directory and compares
 * its standard output, standard error and exit code with the expected ones, mostly byte for byte.
 * Expected output is put together from the group header and end marker helpers and joined with CR
 * LF by default. Two tables feed the parameterized suites, one for the switches and one for
 * overlong lines; the other tests stand alone. Several of them share the same main source, and the
 * German row of the switch table also serves as expected output later, so that row must stay
 * first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lines.h"
#include "run_process.h"
#include "skip_on_windows.h"
#include "temp_dir.h"

namespace vox {
namespace {

using test::Lines;
using test::RunInDirectory;
using test::RunOptions;
using test::RunProcess;
using test::RunResult;
using test::StdoutKind;
using test::TempDir;

std::string Group(std::string_view numbers, size_t dashes) {
  return "[]" + std::string(dashes, '-') + "[" + std::string(numbers) + "]";
}

// Shaped like a group header, but with 0:0, which no real group can have because lines count from
// 1.
const std::string kEndMarker = "[]" + std::string(71, '-') + "[0:0]";

const std::string kMainPrg = Lines({
    "x = 1",
    "? 'Hello'  && VOX(us)",
    "*? 'Hallo'  && VOX(de)",
    "y = 2",
    "? \"World\"  && VOX(us)",
    "? 'again'",
});

// Standard output is a file unless a test asks otherwise, because on a terminal the extractor
// writes its result to standard error.
RunResult RunRep(const TempDir& dir, const std::vector<std::string>& args,
                 StdoutKind kind = StdoutKind::kFile) {
  return RunInDirectory(VOXREP_PATH, args, dir.path(), kind);
}

// One command line run on kMainPrg, with the translation file it must give.
struct VariantCase {
  const char* name;
  std::vector<std::string> args;
  // Without line ends; the test adds CR LF to each.
  std::vector<std::string> expected;
};

// In a group the line for the target language comes first, then the others. For German, group 2:2
// shows the commented de line with its asterisk turned into a space. 'World' has no de line, so a
// copy of the us line is tagged de and put above it. The untagged 'again' appears just once, with
// the target tag. /ADD puts one more line tagged VOX() on top. /NEW drops group 2:2 where the
// target language is present, but keeps a group of one line even when the target is us.
const VariantCase kVariants[] = {
    {"German",
     {"MAIN.PRG", "VOX(de)"},
     {"*==>  File  [MAIN.PRG]  && VOX(de)", Group("2:2", 71), " ? 'Hallo'  && VOX(de)",
      "? 'Hello'  && VOX(us)", Group("5:1", 71), "? \"World\"  && VOX(de)",
      "? \"World\"  && VOX(us)", Group("6:1", 71), "? 'again'  && VOX(de)", kEndMarker}},
    {"New",
     {"/NEW", "MAIN.PRG", "VOX(de)"},
     {"*==>  File  [MAIN.PRG]  && VOX(de)", Group("5:1", 71), "? \"World\"  && VOX(de)",
      "? \"World\"  && VOX(us)", Group("6:1", 71), "? 'again'  && VOX(de)", kEndMarker}},
    {"Add",
     {"MAIN.PRG", "vox(DE)", "+add"},
     {"*==>  File  [MAIN.PRG]  && VOX(de)", Group("2:2", 71), " ? 'Hallo'  && VOX()",
      " ? 'Hallo'  && VOX(de)", "? 'Hello'  && VOX(us)", Group("5:1", 71), "? \"World\"  && VOX()",
      "? \"World\"  && VOX(de)", "? \"World\"  && VOX(us)", Group("6:1", 71), "? 'again'  && VOX()",
      "? 'again'  && VOX(de)", kEndMarker}},
    {"French",
     {"MAIN.PRG", "VOX(fr)"},
     {"*==>  File  [MAIN.PRG]  && VOX(fr)", Group("2:2", 71), "? 'Hello'  && VOX(fr)",
      "? 'Hello'  && VOX(us)", " ? 'Hallo'  && VOX(de)", Group("5:1", 71),
      "? \"World\"  && VOX(fr)", "? \"World\"  && VOX(us)", Group("6:1", 71),
      "? 'again'  && VOX(fr)", kEndMarker}},
    {"DefaultLanguage",
     {"MAIN.PRG"},
     {"*==>  File  [MAIN.PRG]  && VOX(us)", Group("2:2", 71), "? 'Hello'  && VOX(us)",
      " ? 'Hallo'  && VOX(de)", Group("5:1", 71), "? \"World\"  && VOX(us)", Group("6:1", 71),
      "? 'again'  && VOX(us)", kEndMarker}},
    {"NewAndAddForTheSourceLanguage",
     {"-new", "MAIN.PRG", "/ADD"},
     {"*==>  File  [MAIN.PRG]  && VOX(us)", Group("5:1", 71), "? \"World\"  && VOX()",
      "? \"World\"  && VOX(us)", Group("6:1", 71), "? 'again'  && VOX()", "? 'again'  && VOX(us)",
      kEndMarker}},
};

class RepVariants : public ::testing::TestWithParam<VariantCase> {};

TEST_P(RepVariants, TranslationFileByteForByte) {
  const VariantCase& c = GetParam();
  TempDir dir;
  dir.Write("MAIN.PRG", kMainPrg);
  const RunResult r = RunRep(dir, c.args);
  EXPECT_EQ(r.exit_code, 0);
  // Compared as one string, so a wrong order, an additional line or a lone LF fails as well.
  EXPECT_EQ(r.out, Lines(c.expected));
  EXPECT_EQ(r.err, "");
  // The extractor only reads.
  EXPECT_EQ(dir.List(), std::vector<std::string>{"MAIN.PRG"});
  EXPECT_EQ(dir.Read("MAIN.PRG"), kMainPrg);
}

INSTANTIATE_TEST_SUITE_P(Switches, RepVariants, ::testing::ValuesIn(kVariants),
                         [](const ::testing::TestParamInfo<VariantCase>& param_info) {
                           return param_info.param.name;
                         });

// Each source line has its number beside it, and the group headers expected below refer to these
// numbers. A line inserted in the middle shifts every number after it, and the dashes too where a
// number gains a digit.
TEST(Rep, EveryRowOfTheLineHandling) {
  TempDir dir;
  dir.Write("T.PRG", Lines({
                         "* 'commented without tag'",  // 1: not taken
                         "? 'neutral'  && VOX()",      // 2: not taken
                         "*? 'orphan'  && VOX(de)",    // 3: no group to join
                         "? 'a'  && VOX(us)",          // 4: starts a group
                         "*? 'b'  && VOX(de)",         // 5: joins it
                         "*? 'c'  && VOX(de)",         // 6: tag already there: ends it
                         "*? 'd'  && VOX(fr)",         // 7: no group to join
                         "? 'e'",                      // 8: starts a group
                         "*? 'f'  && VOX(us)",         // 9: joins
                         "*? 'g'  && VOX(de)",         // 10: joins
                         "? 'h'  && VOX(us)",          // 11: active: a group of its own
                         "y = 1  && 'remark'",         // 12: quote in a trailing comment
                         "z = 1  && VOX(us) it's",     // 13: quote in the annotation
                         "*z = 2  && VOX(de)",         // 14: no quote
                         "&&? 'i'  && VOX(de)",        // 15: no group to join
                         "? 'j'  && VOX(us)",          // 16
                         "*? 'k'  && VOX()",           // 17: neutral ends the group
                     }));
  const RunResult r = RunRep(dir, {"T.PRG", "VOX(de)"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, Lines({
                       "*==>  File  [T.PRG]  && VOX(de)",
                       Group("4:2", 71),
                       " ? 'b'  && VOX(de)",
                       "? 'a'  && VOX(us)",
                       Group("8:3", 71),
                       " ? 'g'  && VOX(de)",
                       " ? 'f'  && VOX(us)",
                       Group("11:1", 70),
                       "? 'h'  && VOX(de)",
                       "? 'h'  && VOX(us)",
                       Group("12:1", 70),
                       "y = 1  && 'remark'  && VOX(de)",
                       Group("13:1", 70),
                       "z = 1  && VOX(de)",
                       "z = 1  && VOX(us)",
                       Group("16:1", 70),
                       "? 'j'  && VOX(de)",
                       "? 'j'  && VOX(us)",
                       kEndMarker,
                   }));
}

// The file header is written for a file that was scanned, but the end marker needs at least one
// group before it. Tags alone, without a quote in the line, make no group.
TEST(Rep, SourceWithoutQuotesGivesItsHeaderOnly) {
  TempDir dir;
  dir.Write("A.PRG", Lines({"x = 1  && VOX(us)", "*y = 2  && VOX(de)"}));
  const RunResult r = RunRep(dir, {"A.PRG", "VOX(de)"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, Lines({"*==>  File  [A.PRG]  && VOX(de)"}));
}

// The single group has its de line, so /NEW drops it and the output is the same as for a source
// without strings.
TEST(Rep, NewLeavingOutEveryGroupWritesNoEndMarker) {
  TempDir dir;
  dir.Write("A.PRG", Lines({"? 'a'  && VOX(us)", "*? 'b'  && VOX(de)"}));
  const RunResult r = RunRep(dir, {"A.PRG", "VOX(de)", "/NEW"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, Lines({"*==>  File  [A.PRG]  && VOX(de)"}));
}

TEST(Rep, BackupsGetNothingAtAll) {
  TempDir dir;
  dir.Write("A.PRG", "? 'a'\r\n");
  dir.Write("A.BAK", "? 'old'\r\n");
  dir.Write("b.bak", "? 'old'\r\n");
  // The pattern matches the backups too. They are passed over whether the extension is in capitals
  // or not, without even a file header.
  const RunResult all = RunRep(dir, {"*.*"});
  EXPECT_EQ(all.exit_code, 0);
  EXPECT_EQ(all.out, Lines({"*==>  File  [A.PRG]  && VOX(us)", Group("1:1", 71),
                            "? 'a'  && VOX(us)", kEndMarker}));
  // Naming the backup outright changes nothing: no output, no message and exit code 0.
  const RunResult backup = RunRep(dir, {"A.BAK"});
  EXPECT_EQ(backup.exit_code, 0);
  EXPECT_EQ(backup.out, "");
  EXPECT_EQ(backup.err, "");
}

TEST(Rep, NothingMatchesNothingWritten) {
  TempDir dir;
  dir.Write("A.PRG", "? 'a'\r\n");
  // The second command line names a language but no file. It is not taken as a request for every
  // source, though A.PRG is there, nor does it bring up the usage screen as an empty command line
  // does.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"*.XYZ"}, std::vector<std::string>{"VOX(de)"}}) {
    const RunResult r = RunRep(dir, args);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
  }
}

// A pattern without wildcards that names no file is reported; the others
// are extracted as usual.
TEST(Rep, NameOfNoFileIsReported) {
  TempDir dir;
  dir.Write("A.PRG", "? 'a'\r\n");
  // MIAN.PRG has no wildcard, so it is reported and sets the exit code to 1. *.XYZ matches nothing
  // either, but a wildcard without a match stays silent.
  const RunResult r = RunRep(dir, {"MIAN.PRG", "A.PRG", "*.XYZ"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "VOXrep: MIAN.PRG: No such file or directory\n");
  EXPECT_EQ(r.out, Lines({"*==>  File  [A.PRG]  && VOX(us)", Group("1:1", 71), "? 'a'  && VOX(us)",
                          kEndMarker}));
}

// A source with or without a line that is too long, and the part of the output that belongs to it.
struct LongLineCase {
  const char* name;
  std::string source;  // of L.PRG
  // Covers L.PRG alone; the test appends the section of M.PRG.
  std::vector<std::string> expected;
  int long_line;  // the line of 210 characters or more, 0 for none
};

// The console line that says where the scan of `name` ended.
std::string LongLineNamed(const std::string& name, int line) {
  return "VOXrep: " + name + ": line " + std::to_string(line) +
         ": 210 characters or more, the rest of the file was not read\n";
}

// Made of apostrophes, so it would start a group if it were scanned; that none appears shows the
// length is checked first.
const std::string kLong210(210, '\'');
// 3 characters and 206 x make 209, the longest line still scanned. The string is not closed, and
// the opening apostrophe is enough for the line to be taken.
const std::string kLine209 = "? '" + std::string(206, 'x');

// Where a group came before the long line, the end marker is written ahead of the two messages;
// where none did, the messages follow the file header directly. In the fourth case the long line
// has no line end, so the limit must also hold at the end of the file.
const LongLineCase kLongLines[] = {
    {"BeforeAnyGroup",
     Lines({"x = 1", kLong210, "? 'a'  && VOX(us)"}),
     {"*==>  File  [L.PRG]  && VOX(us)", "VOXrep: line too long in file L.PRG (1)",
      "VOXrep: file scanning aborted!"},
     2},
    {"FirstLine",
     Lines({kLong210, "? 'a'"}),
     {"*==>  File  [L.PRG]  && VOX(us)", "VOXrep: line too long in file L.PRG (0)",
      "VOXrep: file scanning aborted!"},
     1},
    {"AfterGroups",
     Lines({"? 'a'  && VOX(us)", "x", std::string(300, 'y'), "? 'b'"}),
     {"*==>  File  [L.PRG]  && VOX(us)", Group("1:1", 71), "? 'a'  && VOX(us)", kEndMarker,
      "VOXrep: line too long in file L.PRG (2)", "VOXrep: file scanning aborted!"},
     3},
    {"LastLineWithoutLineEndEndsAPendingGroup",
     Lines({"? 'a'  && VOX(us)"}) + kLong210,
     {"*==>  File  [L.PRG]  && VOX(us)", Group("1:1", 71), "? 'a'  && VOX(us)", kEndMarker,
      "VOXrep: line too long in file L.PRG (1)", "VOXrep: file scanning aborted!"},
     2},
    {"LineOf209IsScanned",
     Lines({kLine209}),
     {"*==>  File  [L.PRG]  && VOX(us)", Group("1:1", 71), kLine209 + "  && VOX(us)", kEndMarker},
     0},
};

class RepLongLines : public ::testing::TestWithParam<LongLineCase> {};

TEST_P(RepLongLines, MessagesInTheirPlaceAndTheNextFileScanned) {
  const LongLineCase& c = GetParam();
  TempDir dir;
  dir.Write("L.PRG", c.source);
  // Comes after L.PRG in the listing, so its section shows that a long line ends the scan of one
  // file and not the run.
  dir.Write("M.PRG", "? 'm'\r\n");
  const RunResult r = RunRep(dir, {"*.PRG"});
  // Named on the console too: in a redirected output the messages go unseen.
  EXPECT_EQ(r.exit_code, c.long_line != 0 ? 1 : 0);
  // A copy, because the parameter is const and the section of M.PRG has to be added.
  std::vector<std::string> expected = c.expected;
  for (const std::string& line : {std::string("*==>  File  [M.PRG]  && VOX(us)"), Group("1:1", 71),
                                  std::string("? 'm'  && VOX(us)")})
    expected.push_back(line);
  expected.push_back(kEndMarker);
  EXPECT_EQ(r.out, Lines(expected));
  EXPECT_EQ(r.err, c.long_line != 0 ? LongLineNamed("L.PRG", c.long_line) : "");
}

INSTANTIATE_TEST_SUITE_P(Cases, RepLongLines, ::testing::ValuesIn(kLongLines),
                         [](const ::testing::TestParamInfo<LongLineCase>& param_info) {
                           return param_info.param.name;
                         });

// The two messages differ on purpose here: the one in the output has the bare name L.PRG, while
// the file header and the console line keep src/.
TEST(Rep, LongLineMessageNamesTheFileWithoutItsDirectory) {
  TempDir dir;
  dir.Write("src/L.PRG", Lines({"? 'a'", kLong210}));
  const RunResult r = RunRep(dir, {"src/L.PRG"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out,
            Lines({"*==>  File  [src/L.PRG]  && VOX(us)", Group("1:1", 71), "? 'a'  && VOX(us)",
                   kEndMarker, "VOXrep: line too long in file L.PRG (1)",
                   "VOXrep: file scanning aborted!"}));
  // The console line shows the name as listed.
  EXPECT_EQ(r.err, LongLineNamed("src/L.PRG", 2));
}

// The German row must stay first in kVariants. Both are in the same source file and this one is
// defined later, so the row is filled by the time it is copied.
const std::vector<std::string> kMainGerman = kVariants[0].expected;

TEST(Rep, OutputFollowsStandardOutputWhenItIsAFileOrAPipe) {
  for (StdoutKind kind : {StdoutKind::kFile, StdoutKind::kPipe}) {
    TempDir dir;
    dir.Write("MAIN.PRG", kMainPrg);
    const RunResult r = RunRep(dir, {"MAIN.PRG", "VOX(de)"}, kind);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, Lines(kMainGerman));
    EXPECT_EQ(r.err, "");
  }
}

TEST(Rep, OutputStaysOnTheConsoleWhenStandardOutputIsATerminal) {
  VOX_SKIP_ON_WINDOWS("needs a pseudo-terminal");
  TempDir dir;
  dir.Write("MAIN.PRG", kMainPrg);
  const RunResult r = RunRep(dir, {"MAIN.PRG", "VOX(de)"}, StdoutKind::kTerminal);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "");
  // The same lines as in a file, but sent to standard error and ended by LF instead of CR LF.
  EXPECT_EQ(r.err, Lines(kMainGerman, "\n"));
}

TEST(Rep, LfSourceStillGivesCrLfOutput) {
  TempDir dir;
  std::string lf = kMainPrg;
  // Erases one character at the position found, the CR, so the LF stays. Each round removes one
  // pair, and the loop ends when none is left.
  for (size_t i; (i = lf.find("\r\n")) != std::string::npos;) lf.erase(i, 1);
  dir.Write("MAIN.PRG", lf);
  const RunResult r = RunRep(dir, {"MAIN.PRG", "VOX(de)"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, Lines(kMainGerman));
}

// Ends its lines with LF, as it is console text and not part of a translation file.
const std::string kUsageScreen = Lines(
    {
        "VOXrep v1.2",
        "USAGE: ",
        "VOXrep wildcard[.ext] [options] [VOX(lang)] [>file]",
        "",
        "Extracts from all the xBase[.prg] program files in",
        "the current directory all lines that contain text",
        "strings, and writes them to the standard output.",
    },
    "\n");

TEST(Rep, UsageScreenNeverOnStandardOutput) {
  // Asking for help or giving no argument is no error and exits with 0; a bad language exits with
  // 2. The error text has no line end of its own, so the usage screen follows on the same line. An
  // empty VOX() is refused here, although a source line may carry that tag.
  const struct {
    std::vector<std::string> args;
    int exit_code;
    std::string err;
  } cases[] = {
      {{}, 0, kUsageScreen},
      {{"/?"}, 0, kUsageScreen},
      {{"MAIN.PRG", "-h"}, 0, kUsageScreen},
      {{"MAIN.PRG", "VOX()"}, 2, "VOX(): ERROR in language parameter" + kUsageScreen},
      {{"VOX(de"}, 2, "VOX(): ERROR in language parameter" + kUsageScreen},
  };
  for (const auto& c : cases) {
    // With either kind a redirected output stays empty, so the screen cannot end up in a
    // translation file.
    for (StdoutKind kind : {StdoutKind::kFile, StdoutKind::kPipe}) {
      TempDir dir;
      dir.Write("MAIN.PRG", kMainPrg);
      const RunResult r = RunRep(dir, c.args, kind);
      EXPECT_EQ(r.exit_code, c.exit_code) << ::testing::PrintToString(c.args);
      EXPECT_EQ(r.out, "") << ::testing::PrintToString(c.args);
      EXPECT_EQ(r.err, c.err) << ::testing::PrintToString(c.args);
    }
  }
}

// The section of a file whose single line is its own name in quotes, without a tag. Since the name
// is both in the header and in the text, a section with another file's content would not match.
std::string OneLineSection(const std::string& name) {
  return Lines({"*==>  File  [" + name + "]  && VOX(us)", Group("1:1", 71),
                "? '" + name + "'  && VOX(us)", kEndMarker});
}

TEST(Rep, SeveralPatternsInTheirOrderEachFileOnce) {
  TempDir dir;
  for (const char* name : {"A.PRG", "B.PRG", "c.prg", "D.CH"})
    dir.Write(name, "? '" + std::string(name) + "'\r\n");
  // D.CH comes first because its pattern does. *.prg ignores case and gives A.PRG, B.PRG and c.prg
  // in sorted order, and the last pattern adds nothing, as B.PRG has been done.
  const RunResult r = RunRep(dir, {"D.CH", "*.prg", "B.PRG"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, OneLineSection("D.CH") + OneLineSection("A.PRG") + OneLineSection("B.PRG") +
                       OneLineSection("c.prg"));
}

TEST(Rep, DirectoryPartAsTypedNameAsOnDisk) {
  TempDir dir;
  dir.Write("src/main.prg", "? 'main.prg'\r\n");
  const struct {
    const char* pattern;
    const char* header_name;
  } cases[] = {
      {"src/*.PRG", "src/main.prg"},
      {"src/MAIN.PRG", "src/main.prg"},
      {"SRC/*.prg", "SRC/main.prg"},
      {"./src/m*", "./src/main.prg"},
  };
  // The runs can share one directory because the extractor does not change its sources.
  for (const auto& c : cases) {
    const RunResult r = RunRep(dir, {c.pattern});
    EXPECT_EQ(r.exit_code, 0) << c.pattern;
    EXPECT_EQ(r.out, Lines({std::string("*==>  File  [") + c.header_name + "]  && VOX(us)",
                            Group("1:1", 71), "? 'main.prg'  && VOX(us)", kEndMarker}))
        << c.pattern;
  }
}

// A file header encloses the name in brackets on one line, so a "]" would end the name early and a
// CR or LF would break the line. The refused file gets no section, and z.prg after it is still
// extracted.
TEST(Rep, NameThatAHeaderCannotCarryIsRefused) {
  for (const std::string bad : {"a]b.prg", "a\rb.prg", "a\nb.prg"}) {
#ifdef _WIN32
    // Windows forbids line ends in file names.
    if (bad.find_first_of("\r\n") != std::string::npos) continue;
#endif
    TempDir dir;
    dir.Write(bad, "? 'x'\r\n");
    dir.Write("z.prg", "? 'z.prg'\r\n");
    const RunResult r = RunRep(dir, {"*.prg"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, OneLineSection("z.prg"));
    EXPECT_EQ(r.err, "VOXrep: " + bad + ": name cannot be written into a file header\n");
  }
}

TEST(Rep, OutputFileItselfIsNotScanned) {
  TempDir dir;
  dir.Write("A.PRG", "? 'A.PRG'\r\n");
  // Set up by hand instead of through RunRep, because the output file has to lie in the directory
  // being scanned.
  RunOptions options;
  options.cwd = dir.path();
  options.stdout_kind = StdoutKind::kFile;
  // The pattern *.* matches this file as well. Scanning it would mean reading the output while it
  // is being written.
  options.stdout_file = dir / "OUT.TXT";
  options.stdin_is_null = true;
  const RunResult r = RunProcess(VOXREP_PATH, {"*.*"}, options);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, OneLineSection("A.PRG"));
  // The skipped file is mentioned on the console, but the exit code remains 0. Just the name is
  // looked for, not the wording.
  EXPECT_NE(r.err.find("OUT.TXT"), std::string::npos) << r.err;
}

// One active line followed by the given number of commented ones, so the group has one line more
// than the argument. Each tag is different (l1, l2, ...) because a tag that is already in the
// group would end it.
std::string GroupSource(int commented_lines) {
  std::string s = "? 'x'  && VOX(us)\r\n";
  for (int i = 1; i <= commented_lines; ++i) s += "*? 'x'  && VOX(l" + std::to_string(i) + ")\r\n";
  return s;
}

TEST(Rep, HundredLineGroupFits) {
  TempDir dir;
  // 99 commented lines and the active one make 100, the largest group that is accepted.
  dir.Write("G.PRG", GroupSource(99));
  const RunResult r = RunRep(dir, {"G.PRG", "VOX(us)"});
  EXPECT_EQ(r.exit_code, 0);
  // Keeps the subtraction below from wrapping around: the end marker and its CR LF take 80
  // characters.
  ASSERT_GT(r.out.size(), 100u);
  EXPECT_NE(r.out.find(Group("1:100", 69) + "\r\n"), std::string::npos);
  EXPECT_EQ(r.out.substr(r.out.size() - kEndMarker.size() - 2), kEndMarker + "\r\n");
}

// 100 commented lines and the active one make 101, one too many. Unlike a line that is too long,
// this ends the whole run with exit code 201: A.PRG is complete, G.PRG has its header and the
// message in place of a group, and Z.PRG is not reached.
TEST(Rep, HundredFirstGroupLineStopsTheRun) {
  TempDir dir;
  dir.Write("A.PRG", "? 'A.PRG'\r\n");
  dir.Write("G.PRG", GroupSource(100));
  dir.Write("Z.PRG", "? 'Z.PRG'\r\n");
  const RunResult r = RunRep(dir, {"*.PRG"});
  EXPECT_EQ(r.exit_code, 201);
  EXPECT_EQ(r.out, OneLineSection("A.PRG") +
                       Lines({"*==>  File  [G.PRG]  && VOX(us)", "*** OUT OF MEMORY ***"}));
}

}  // namespace
}  // namespace vox
