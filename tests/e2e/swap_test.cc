// VOXswap run as a program on real files: the bytes it writes, the files it
// leaves behind and its exit codes.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lines.h"
#include "run_process.h"
#include "temp_dir.h"

namespace vox {
namespace {

using test::Lines;
using test::RunOptions;
using test::RunProcess;
using test::RunResult;
using test::TempDir;
using Names = std::vector<std::string>;

// Starts the built program as a separate process in a temporary directory and compares what it
// leaves behind with exact expected bytes. The usual path is to write sources, call Swap, check
// the exit code and outputs, read the sources and backups back, and list the directory so that a
// stray file fails the test too. Table-driven tests make their directory inside the loop, so no
// case sees another's backups. Where a test runs the program several times on one directory, the
// result of one run is the input of the next, and the order of the runs matters.
constexpr char kSwap[] = VOXSWAP_PATH;

// Compared byte for byte with standard error, so the blank after "USAGE:" and the final line end
// are part of the expected text.
constexpr std::string_view kUsage =
    "VOXswap v1.2\n"
    "USAGE: \n"
    "VOXswap voxfile[.ext] [VOX(language)]\n"
    "\n"
    "Switches all the annotated lines in the files\n"
    "denoted by voxfile[.ext] so that the current\n"
    "language is the one specified in the command\n"
    "line.\n";

RunResult Swap(const TempDir& dir, const std::vector<std::string>& args,
               std::string_view subdir = "") {
  RunOptions options;
  options.cwd = subdir.empty() ? dir.path() : dir / subdir;
  return RunProcess(kSwap, args, options);
}

// A successful run: nothing on either output.
void ExpectQuietSuccess(const RunResult& r) {
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "");
  // Since standard error must be empty, a run that prints the new-language note fails here even
  // with exit code 0. Use ExpectNewLanguage for a language that no group has.
  EXPECT_EQ(r.err, "");
}

// The note before a switch to a language that stands in no group.
std::string NewLanguageNote(const std::string& tag) {
  // The tag goes into the note as given, while the program prints it in normal form. Callers
  // therefore pass the normal form, such as "VOX(abcdefghijkl)", even when the command line had
  // capitals.
  return "VOXswap: " + tag +
         " stands in no line group of these files: it is added to every group\n";
}

// A successful switch to a language that no group has yet: only the note.
void ExpectNewLanguage(const RunResult& r, const std::string& tag) {
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, NewLanguageNote(tag));
}

// The worked example's source, written in us.
const std::string kHelloUs = Lines({"? 'Hello'  && VOX(us)", "* ? 'Hallo'  && VOX(de)", "x := 1"});
// kHelloUs after a switch to de. Its first line starts with "?", so there is no blank to turn into
// a star: "? 'Hello'" becomes "*? 'Hello'", and "* ? 'Hallo'" loses its star and gains two blanks,
// giving three before the "?". The active line moves to the top.
const std::string kHelloDe =
    Lines({"   ? 'Hallo'  && VOX(de)", "*? 'Hello'  && VOX(us)", "x := 1"});
// kHelloDe after a switch to us. The first line now starts with a blank, so star and blank simply
// change places: "   ? 'Hallo'" becomes "*  ? 'Hallo'" and "*? 'Hello'" becomes " ? 'Hello'". This
// differs from kHelloUs by the leading blanks, which is why it needs its own constant.
const std::string kHelloBackToUs =
    Lines({" ? 'Hello'  && VOX(us)", "*  ? 'Hallo'  && VOX(de)", "x := 1"});

TEST(SwapExampleTest, SwitchesToDeBackToUsAndToDeAgain) {
  TempDir dir;
  dir.Write("A.PRG", kHelloUs);
  // Each step's before text is the previous step's after text. The steps share one directory and
  // cannot be reordered or run alone.
  const struct {
    const char* language;
    const std::string& before;
    const std::string& after;
  } steps[] = {
      {"VOX(de)", kHelloUs, kHelloDe},
      {"VOX(us)", kHelloDe, kHelloBackToUs},
      // Back to de gives exactly the first result again.
      {"VOX(de)", kHelloBackToUs, kHelloDe},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.language);
    ExpectQuietSuccess(Swap(dir, {"A.PRG", step.language}));
    EXPECT_EQ(dir.Read("A.PRG"), step.after);
    // The backup is replaced on each run, so it holds the content from just before the latest
    // switch, not the very first source.
    EXPECT_EQ(dir.Read("A.bak"), step.before);
    // Listings are expected in byte order, where capitals sort before small letters: "A.PRG" comes
    // before "A.bak" because 'P' is less than 'b'.
    EXPECT_EQ(dir.List(), (Names{"A.PRG", "A.bak"}));
  }
}

TEST(SwapExampleTest, DefaultLanguageIsUs) {
  TempDir dir;
  // The source starts in de because one already active in us would stay the same and could not
  // show which language the program chose.
  dir.Write("A.PRG", kHelloDe);
  ExpectQuietSuccess(Swap(dir, {"A.PRG"}));
  EXPECT_EQ(dir.Read("A.PRG"), kHelloBackToUs);
}

// Which lines form a group, and how a group is written, seen through the
// program on one file.
TEST(SwapLineRuleTest, RewritesEachLineByTheRule) {
  // Two layouts run through these cases. When the group's first line starts with a blank, star and
  // blank are exchanged in the first column and the text keeps its columns. Otherwise the old
  // active line gets a star put before it, and the newly active line gets two blanks in place of
  // its star, so "*? 'Hallo'" becomes "  ? 'Hallo'".
  const struct {
    const char* name;
    std::string source;
    const char* language;
    // When a group lacks the target, its first line is copied under the new tag with a blank
    // before it, and the original is commented out. In the VOX(fr) case, "? 'Hello'" yields " ?
    // 'Hello'" for fr and "*? 'Hello'" for us, while "*? 'Hallo'" becomes "* ? 'Hallo'" to keep
    // pace with the shift.
    std::string expected;
    // One group that has the language is enough to leave this false. With two active lines in a
    // row, the us group gets a de copy, yet the second group already has de, so the run stays
    // quiet.
    bool new_language = false;  // in no group yet: the run notes it
  } cases[] = {
      {"shifted layout: the first line does not begin with a blank",
       Lines({"? 'Hello'  && VOX(us)", "*? 'Hallo'  && VOX(de)"}), "VOX(de)",
       Lines({"  ? 'Hallo'  && VOX(de)", "*? 'Hello'  && VOX(us)"})},
      {"in-place layout: the first line begins with a blank",
       Lines({"   ? 'Hello'  && VOX(us)", "*  ? 'Hallo'  && VOX(de)"}), "VOX(de)",
       Lines({"   ? 'Hallo'  && VOX(de)", "*  ? 'Hello'  && VOX(us)"})},
      {"a group lacking the target language gets a copy of its first line",
       Lines({"? 'Hello'  && VOX(us)", "*? 'Hallo'  && VOX(de)"}), "VOX(fr)",
       Lines({" ? 'Hello'  && VOX(fr)", "*? 'Hello'  && VOX(us)", "* ? 'Hallo'  && VOX(de)"}),
       true},
      {"a group already in the target language keeps its lines",
       Lines({"   ? 'Hello'  && VOX(us)", "*  ? 'Hallo'  && VOX(de)"}), "VOX(us)",
       Lines({"   ? 'Hello'  && VOX(us)", "*  ? 'Hallo'  && VOX(de)"})},
      {"lines without annotation and language-independent lines stay as they are",
       Lines({"x := 1   ", "? 'All'  && VOX()", "  * note && VOX()", "&& remark", "? a && b"}),
       "VOX(de)",
       Lines({"x := 1   ", "? 'All'  && VOX()", "  * note && VOX()", "&& remark", "? a && b"})},
      {"a commented language line that continues no group is copied unchanged",
       Lines({"* ? 'Hallo'  && VOX(de)", "x := 1", "*? 'Salut'  && VOX(fr)", "? 1  && VOX()",
              "*? 'Hi'  && VOX(us)"}),
       "VOX(us)",
       Lines({"* ? 'Hallo'  && VOX(de)", "x := 1", "*? 'Salut'  && VOX(fr)", "? 1  && VOX()",
              "*? 'Hi'  && VOX(us)"})},
      {"a repeated tag ends the group and is copied unchanged",
       Lines({"? 'Hello'  && VOX(us)", "*? 'Hallo'  && VOX(de)", "*? 'Hi'  && VOX(us)"}), "VOX(de)",
       Lines({"  ? 'Hallo'  && VOX(de)", "*? 'Hello'  && VOX(us)", "*? 'Hi'  && VOX(us)"})},
      {"two active lines in a row are two groups",
       Lines({"? 'Hello'  && VOX(us)", "? 'Hallo'  && VOX(de)"}), "VOX(de)",
       Lines({" ? 'Hello'  && VOX(de)", "*? 'Hello'  && VOX(us)", "? 'Hallo'  && VOX(de)"})},
      {"a group ends at a line without annotation and at a language-independent line",
       Lines({"? 'A'  && VOX(us)", "*? 'B'  && VOX(de)", "y := 2", "? 'C'  && VOX(us)",
              "? 'D'  && VOX()"}),
       "VOX(de)",
       Lines({"  ? 'B'  && VOX(de)", "*? 'A'  && VOX(us)", "y := 2", " ? 'C'  && VOX(de)",
              "*? 'C'  && VOX(us)", "? 'D'  && VOX()"})},
      {"tags are read in any case and written in normal form",
       Lines({"? 'Hello'  && vox(US)", "*? 'Hallo'  && Vox(De)"}), "vox(DE)",
       Lines({"  ? 'Hallo'  && VOX(de)", "*? 'Hello'  && VOX(us)"})},
      {"tabs and other bytes pass through unchanged",
       Lines({"\t? '\x84\x1a'  && VOX(us)", "\t\x01\xff"}), "VOX(us)",
       Lines({"\t? '\x84\x1a'  && VOX(us)", "\t\x01\xff"})},
      {"a last line without line end gets one when the file is rewritten",
       "? 'a'  && VOX(us)\r\ny := 2", "VOX(de)",
       Lines({" ? 'a'  && VOX(de)", "*? 'a'  && VOX(us)", "y := 2"}), true},
      {"a last line without line end stays so when nothing else changes", "x := 1\r\ny := 2",
       "VOX(de)", "x := 1\r\ny := 2"},
      {"an empty source stays empty", "", "VOX(de)", ""},
      {"an LF source is rewritten with LF line ends",
       Lines({"? 'Hello'  && VOX(us)", "* ? 'Hallo'  && VOX(de)", "x := 1"}, "\n"), "VOX(de)",
       Lines({"   ? 'Hallo'  && VOX(de)", "*? 'Hello'  && VOX(us)", "x := 1"}, "\n")},
      {"a 209-character line is an ordinary line", Lines({std::string(209, 'x')}), "VOX(de)",
       Lines({std::string(209, 'x')})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("A.PRG", c.source);
    const RunResult r = Swap(dir, {"A.PRG", c.language});
    if (c.new_language) {
      // The note is built from the case's own language string, so a case that sets new_language
      // must write its tag in normal form.
      ExpectNewLanguage(r, c.language);
    } else {
      ExpectQuietSuccess(r);
    }
    EXPECT_EQ(dir.Read("A.PRG"), c.expected);
    // A source whose content stays is not rewritten and gets no backup.
    if (c.expected != c.source) {
      // The backup must equal the source byte for byte, including a last line without line end
      // that the rewritten file has completed.
      EXPECT_EQ(dir.Read("A.bak"), c.source);
      EXPECT_EQ(dir.List(), (Names{"A.PRG", "A.bak"}));
    } else {
      EXPECT_EQ(dir.List(), (Names{"A.PRG"}));
    }
  }
}

TEST(SwapLanguageCodeTest, TwelveCharacterCodeIsWrittenAndReadBack) {
  TempDir dir;
  dir.Write("A.PRG", kHelloUs);
  // The code is given in capitals and expected in small letters, both in the note and in the file.
  ExpectNewLanguage(Swap(dir, {"A.PRG", "VOX(ABCDEFGHIJKL)"}), "VOX(abcdefghijkl)");
  // The us line is copied under the new tag and then commented out. The de line moves from "* ?"
  // to "*  ?" because the source does not start with a blank.
  const std::string with_code = Lines({" ? 'Hello'  && VOX(abcdefghijkl)", "*? 'Hello'  && VOX(us)",
                                       "*  ? 'Hallo'  && VOX(de)", "x := 1"});
  EXPECT_EQ(dir.Read("A.PRG"), with_code);
  // The written tag is recognised again: switching on keeps it in the group.
  ExpectQuietSuccess(Swap(dir, {"A.PRG", "VOX(de)"}));
  // The group now starts with a blank, so stars and blanks change places without a shift. The de
  // line moves to the top and the others keep their order, with the 12-character tag as an
  // ordinary commented line.
  EXPECT_EQ(dir.Read("A.PRG"),
            Lines({"   ? 'Hallo'  && VOX(de)", "*? 'Hello'  && VOX(abcdefghijkl)",
                   "*? 'Hello'  && VOX(us)", "x := 1"}));
}

TEST(SwapCommandLineTest, UsageAndLanguageErrors) {
  // There is no line end after this text: the usage screen follows directly on the same line,
  // which is why the cases simply join the two strings.
  const std::string error = "VOX(): ERROR in language parameter";
  // Asking for help gives exit code 0 and a bad language parameter gives 2, though both print the
  // usage screen on standard error. The position does not matter: "/?" works after a file name and
  // "VOX(de" is refused before one.
  const struct {
    std::vector<std::string> args;
    int exit_code;
    std::string err;
  } cases[] = {
      {{}, 0, std::string(kUsage)},
      {{"-h"}, 0, std::string(kUsage)},
      {{"A.PRG", "/?"}, 0, std::string(kUsage)},
      {{"A.PRG", "VOX()"}, 2, error + std::string(kUsage)},
      {{"VOX(de", "A.PRG"}, 2, error + std::string(kUsage)},
      // A code of 13 characters could not be read back after the separator.
      {{"A.PRG", "VOX(abcdefghijklm)"}, 2, error + std::string(kUsage)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    TempDir dir;
    dir.Write("A.PRG", kHelloUs);
    const RunResult r = Swap(dir, c.args);
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    // A.PRG could be switched to de, so its unchanged content shows that the command line was
    // decided before any file was touched.
    EXPECT_EQ(dir.Read("A.PRG"), kHelloUs);
    EXPECT_EQ(dir.List(), (Names{"A.PRG"}));
  }
}

TEST(SwapCommandLineTest, SwitchesAreAcceptedAndIgnored) {
  TempDir dir;
  dir.Write("A.PRG", kHelloUs);
  // The switches stand before the file name and between it and the language, so neither may be
  // taken for a file pattern. If one were, a message would break the quiet success.
  ExpectQuietSuccess(Swap(dir, {"/ADD", "A.PRG", "-new", "VOX(de)"}));
  EXPECT_EQ(dir.Read("A.PRG"), kHelloDe);
}

TEST(SwapFileListTest, BackupsAreSkippedAndOlderBackupReplaced) {
  TempDir dir;
  dir.Write("A.PRG", kHelloUs);
  dir.Write("A.BAK", "older backup\r\n");
  // This backup holds a group that could be switched to de. If "*.*" took it for a source, its
  // content would change and a further file might appear, so identical bytes prove that it was
  // skipped.
  dir.Write("notes.bak", kHelloUs);
  ExpectQuietSuccess(Swap(dir, {"*.*", "VOX(de)"}));
  EXPECT_EQ(dir.Read("A.PRG"), kHelloDe);
  // The older backup is replaced under its own spelling.
  EXPECT_EQ(dir.Read("A.BAK"), kHelloUs);
  EXPECT_EQ(dir.Read("notes.bak"), kHelloUs);
  EXPECT_EQ(dir.List(), (Names{"A.BAK", "A.PRG", "notes.bak"}));
}

TEST(SwapFileListTest, SourcesDifferingInExtensionShareOneBackup) {
  TempDir dir;
  // The second source has text of its own, so the shared backup shows which of the two files wrote
  // it last. With equal contents the test could not tell.
  const std::string header = Lines({"#define X 1  && VOX(us)", "*#define X 2  && VOX(de)"});
  dir.Write("A.PRG", kHelloUs);
  dir.Write("A.CH", header);
  ExpectQuietSuccess(Swap(dir, {"A.*", "VOX(de)"}));
  EXPECT_EQ(dir.Read("A.PRG"), kHelloDe);
  EXPECT_EQ(dir.Read("A.CH"), Lines({"  #define X 2  && VOX(de)", "*#define X 1  && VOX(us)"}));
  // The list is in ascending order: A.CH first, so A.PRG's content stays.
  EXPECT_EQ(dir.Read("A.bak"), kHelloUs);
  EXPECT_EQ(dir.List(), (Names{"A.CH", "A.PRG", "A.bak"}));
}

TEST(SwapFileListTest, FilesCreatedDuringTheRunAreNotProcessed) {
  TempDir dir;
  dir.Write("A.PRG", kHelloUs);
  // A second pass over the rewritten A.PRG would leave its new content as
  // the backup.
  ExpectQuietSuccess(Swap(dir, {"*", "VOX(de)"}));
  EXPECT_EQ(dir.Read("A.PRG"), kHelloDe);
  EXPECT_EQ(dir.Read("A.bak"), kHelloUs);
  EXPECT_EQ(dir.List(), (Names{"A.PRG", "A.bak"}));
}

TEST(SwapFileListTest, PatternWithDirectoryFromAnotherDirectory) {
  // The patterns differ from the names on disk in case and in the kind of slash, yet both must
  // find src/main.prg on every platform.
  for (const char* pattern : {"../SRC/*.PRG", "..\\src\\*.prg"}) {
    SCOPED_TRACE(pattern);
    TempDir dir;
    dir.MakeDir("other");
    dir.Write("src/main.prg", kHelloUs);
    // The content could be switched, so it stays the same only because the extension does not
    // match the pattern.
    dir.Write("src/util.txt", kHelloUs);
    ExpectQuietSuccess(Swap(dir, {pattern, "VOX(de)"}, "other"));
    // Names kept as on disk; the backup beside the source.
    EXPECT_EQ(dir.Read("src/main.prg"), kHelloDe);
    EXPECT_EQ(dir.Read("src/main.bak"), kHelloUs);
    EXPECT_EQ(dir.Read("src/util.txt"), kHelloUs);
    EXPECT_EQ(dir.List("src"), (Names{"main.bak", "main.prg", "util.txt"}));
    // The run started in "other", so an empty listing shows that the backup did not land in the
    // current directory.
    EXPECT_EQ(dir.List("other"), Names{});
  }
}

TEST(SwapFileListTest, SymbolicLinkIsFollowedAndStays) {
  TempDir dir;
  dir.Write("real/A.PRG", kHelloUs);
  dir.MakeDir("work");
  // Some systems or accounts cannot create symbolic links. The test is then skipped rather than
  // failed.
  if (!dir.MakeSymlink("../real/A.PRG", "work/LINK.PRG")) GTEST_SKIP() << "no symbolic links";
  ExpectQuietSuccess(Swap(dir, {"*.PRG", "VOX(de)"}, "work"));
  // The target is rewritten and backed up beside itself; the link stays.
  EXPECT_EQ(dir.Read("real/A.PRG"), kHelloDe);
  EXPECT_EQ(dir.Read("real/A.bak"), kHelloUs);
  EXPECT_EQ(dir.List("real"), (Names{"A.PRG", "A.bak"}));
  EXPECT_EQ(dir.List("work"), Names{"LINK.PRG"});
#ifndef _WIN32
  char target[64] = {};
  // readlink does not write a terminating zero. The buffer starts zeroed and its last byte is held
  // back, so the target is always a proper string for the comparison below.
  ASSERT_GT(::readlink((dir / "work/LINK.PRG").c_str(), target, sizeof target - 1), 0);
  EXPECT_STREQ(target, "../real/A.PRG");
#endif
}

TEST(SwapFileListTest, PatternsSelectTheFiles) {
  // The language is appended in the loop, so the patterns hold file names alone. A pattern with
  // wildcards that finds nothing, even in a directory that does not exist, is still a quiet
  // success.
  const struct {
    const char* name;
    std::vector<std::string> patterns;
    Names switched;  // of A.PRG, B.CH, C.PRG
    Names listing;
  } cases[] = {
      {"nothing matches", {"*.XYZ"}, {}, {"A.PRG", "B.CH", "C.PRG"}},
      {"a directory that does not exist", {"none/*.PRG"}, {}, {"A.PRG", "B.CH", "C.PRG"}},
      {"several patterns",
       {"a.prg", "*.ch"},
       {"A.PRG", "B.CH"},
       {"A.PRG", "A.bak", "B.CH", "B.bak", "C.PRG"}},
      {"a file named twice is switched once",
       {"A.PRG", "*.prg"},
       {"A.PRG", "C.PRG"},
       {"A.PRG", "A.bak", "B.CH", "C.PRG", "C.bak"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // All three files have the same content that can be switched, so which of them changed depends
    // on the patterns alone.
    for (const char* name : {"A.PRG", "B.CH", "C.PRG"}) dir.Write(name, kHelloUs);
    std::vector<std::string> args = c.patterns;
    args.push_back("VOX(de)");
    ExpectQuietSuccess(Swap(dir, args));
    for (const char* name : {"A.PRG", "B.CH", "C.PRG"}) {
      SCOPED_TRACE(name);
      const bool switched =
          std::find(c.switched.begin(), c.switched.end(), name) != c.switched.end();
      EXPECT_EQ(dir.Read(name), switched ? kHelloDe : kHelloUs);
    }
    // A backup holding switched content would show a second pass.
    for (const std::string& name : c.listing) {
      // After a second pass over A.PRG the backup would hold kHelloDe. Checking for kHelloUs
      // therefore proves that a file matched by both "A.PRG" and "*.prg" was handled once.
      if (name.ends_with(".bak")) {
        EXPECT_EQ(dir.Read(name), kHelloUs) << name;
      }
    }
    EXPECT_EQ(dir.List(), c.listing);
  }
}

// A pattern without wildcards names one file: when there is none, it is
// reported and the other patterns are still switched, as when it names a
// directory. A wildcard that matches nothing is no failure.
TEST(SwapFileListTest, NameOfNoFileIsReported) {
  // Each case puts A.PRG after the pattern under test, so a failure on the first name must not
  // keep the second from being switched. The exit code still becomes 1 for the run as a whole.
  const struct {
    const char* name;
    std::vector<std::string> patterns;
    int exit_code;
    std::string err;
  } cases[] = {
      {"misspelt name", {"MIAN.PRG", "A.PRG"}, 1, "VOXswap: MIAN.PRG: No such file or directory\n"},
      {"in a directory that does not exist",
       {"none/A.PRG", "A.PRG"},
       1,
       "VOXswap: none/A.PRG: No such file or directory\n"},
      {"a link to nowhere",
       {"GONE.PRG", "A.PRG"},
       1,
       "VOXswap: GONE.PRG: No such file or directory\n"},
      {"a wildcard that matches nothing", {"*.XYZ", "A.PRG"}, 0, ""},
      {"a directory",
       {"sub", "A.PRG"},
       1,
       std::string("VOXswap: sub: ") + std::strerror(EISDIR) + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("A.PRG", kHelloUs);
    dir.MakeDir("sub");
    // The link is made in every case but matters where GONE.PRG is named. It exists as a directory
    // entry while its target does not, and is reported like a missing file.
    if (!dir.MakeSymlink("missing.PRG", "GONE.PRG")) GTEST_SKIP() << "no symbolic links";
    std::vector<std::string> args = c.patterns;
    args.push_back("VOX(de)");
    const RunResult r = Swap(dir, args);
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(dir.Read("A.PRG"), kHelloDe);
  }
}

// A source whose switched content is its content is not touched at all: no
// backup (an older one stays), the same file, the same modification time,
// also when its last line has no line end.
TEST(SwapUnchangedTest, SwitchToTheActiveLanguageTouchesNothing) {
  // The sources without a final line end matter most here. A rewrite would add one, so they stay
  // the same only if the program compares contents before it writes.
  const struct {
    const char* name;
    std::string source;
  } cases[] = {
      {"in-place layout", Lines({"   ? 'Hello'  && VOX(us)", "*  ? 'Hallo'  && VOX(de)"})},
      {"last line without line end", "   ? 'Hello'  && VOX(us)\r\n*  ? 'Hallo'  && VOX(de)"},
      {"LF file, last line without line end",
       "   ? 'Hello'  && VOX(us)\n*  ? 'Hallo'  && VOX(de)\nreturn"},
      {"no groups at all", "x := 1\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("A.PRG", c.source);
    dir.Write("A.bak", "older backup\r\n");
    // Taken after the source is written and before the run. A file rewritten with identical bytes
    // would pass a check of content alone, but not this one.
    const std::string before = dir.Stamp("A.PRG");
    ExpectQuietSuccess(Swap(dir, {"A.PRG", "VOX(us)"}));
    // The same file, its modification time and content as they were.
    EXPECT_EQ(dir.Stamp("A.PRG"), before);
    EXPECT_EQ(dir.Read("A.bak"), "older backup\r\n");
    EXPECT_EQ(dir.List(), (Names{"A.PRG", "A.bak"}));
  }
}

// Switching there and back leaves the second run nothing to do.
TEST(SwapUnchangedTest, SecondRunOfTheSameSwitchTouchesNothing) {
  TempDir dir;
  dir.Write("A.PRG", kHelloUs);
  ExpectQuietSuccess(Swap(dir, {"A.PRG", "VOX(de)"}));
  // The first result starts with a blank and is already in de, so this run finds nothing to
  // change. If it rewrote the file anyway, A.bak would end up holding kHelloDe and the us source
  // would be lost.
  ExpectQuietSuccess(Swap(dir, {"A.PRG", "VOX(de)"}));
  EXPECT_EQ(dir.Read("A.PRG"), kHelloDe);
  // The backup still holds the content before the first run.
  EXPECT_EQ(dir.Read("A.bak"), kHelloUs);
}

// What a rewrite would lose or could not read back leaves the source exactly
// as it was, with one console line naming it and the line; the other files
// are switched.
TEST(SwapRefusalTest, SourceThatTheSwitchWouldDamageIsLeftAsItWas) {
  const std::string long_code = "? '" + std::string(193, 'a') + "'";  // 197 characters
  const struct {
    const char* name;
    std::string source;
    std::string reason;
  } cases[] = {
      {"a group line that would reach 210 characters",
       Lines({"x := 1", long_code + "  && VOX(us)", "*" + long_code.substr(1) + "  && VOX(de)"}),
       "line 2: a line of its group would be 210 characters or more"},
      {"text after the tag", Lines({"? 'x'  && VOX(us) checked", "* ? 'y'  && VOX(de)"}),
       "line 1: text in or after the language annotation would be lost"},
      {"a tag inside a string", Lines({"x := 1", "? \"Type && VOX(de) to tag\""}),
       "line 2: text in or after the language annotation would be lost"},
      {"lines ending in CR alone", "? 'x'  && VOX(us)\r* ? 'y'  && VOX(de)\r",
       "line 1: CR not followed by LF (line ends must be CR LF or LF)"},
      {"an LF without CR among CR LF lines", "? 'x'  && VOX(us)\r\n* ? 'y'\n  && VOX(de)\r\n",
       "line 2: LF without CR in a file of CR LF lines"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("A.PRG", c.source);
    dir.Write("B.PRG", kHelloUs);
    // A.PRG comes first in the list, so B.PRG is switched only if the run goes on after the
    // refusal.
    const RunResult r = Swap(dir, {"*.PRG", "VOX(de)"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "VOXswap: A.PRG: " + c.reason + "\n");
    EXPECT_EQ(dir.Read("A.PRG"), c.source);
    EXPECT_EQ(dir.Read("B.PRG"), kHelloDe);
    // There is no A.bak: a refused source is turned away before a backup is made.
    EXPECT_EQ(dir.List(), (Names{"A.PRG", "B.PRG", "B.bak"}));
  }
}

// A language that stands in no group of any listed file is most often a
// typing error: one note before the work, which goes on. None when some
// group of some file has it, or when there are no groups at all.
TEST(SwapNewLanguageTest, LanguageInNoGroupIsNotedOnce) {
  const std::string plain = "x := 1\r\n";
  // The commented line follows one without annotation, so it belongs to no group and its tag does
  // not count as a known language.
  const std::string lone_ge = Lines({"x := 1", "* ? 'a'  && VOX(ge)"});  // in no group
  const struct {
    const char* name;
    // Names and contents to write, in any number, so a case can put the language in another file
    // than the first. That case can be quiet only if the groups of all listed files are looked at
    // before the note is decided.
    std::vector<std::pair<std::string, std::string>> files;
    const char* language;
    bool noted;
  } cases[] = {
      {"a typo", {{"A.PRG", kHelloUs}, {"B.PRG", kHelloUs}}, "VOX(ge)", true},
      {"in a group of the second file only",
       {{"A.PRG", kHelloUs}, {"B.PRG", Lines({"? 'a'  && VOX(us)", "* ? 'b'  && VOX(ge)"})}},
       "VOX(ge)",
       false},
      {"a known language", {{"A.PRG", kHelloUs}}, "VOX(de)", false},
      {"only on a commented line outside every group",
       {{"A.PRG", lone_ge}, {"B.PRG", kHelloUs}},
       "VOX(ge)",
       true},
      {"no groups at all", {{"A.PRG", plain}}, "VOX(ge)", false},
      {"only in a backup", {{"A.PRG", kHelloUs}, {"A.BAK", kHelloDe}}, "VOX(de)", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    for (const auto& [name, text] : c.files) dir.Write(name, text);
    const RunResult r = Swap(dir, {"*.*", c.language});
    EXPECT_EQ(r.exit_code, 0);
    // The whole of standard error is compared, so a note repeated for each file would fail. The
    // typo case has two files that both lack ge and still expects one note.
    EXPECT_EQ(r.err, c.noted ? NewLanguageNote(c.language) : "");
  }
}

// A file that the switch refuses, or leaves for a line too long, gets no
// language: the note is given for the others all the same, and not for it
// alone.
TEST(SwapNewLanguageTest, FilesLeftAsTheyAreDoNotHideTheNote) {
  // The explicit length is needed because a string built from the literal alone would end at the
  // embedded NUL and lose the rest of the second line.
  const std::string nul = std::string("? 'a'  && VOX(us)\r\n* ? '\0'  && VOX(ge)\r\n", 41);
  const std::string bare_cr = "? 'a'  && VOX(us)\r* ? 'b'  && VOX(ge)\r\n";
  // The 220-character line stands between the us and ge lines, so the ge line is never part of the
  // us group.
  const std::string too_long =
      Lines({"? 'a'  && VOX(us)", std::string(220, 'x'), "* ? 'b'  && VOX(ge)"});
  const struct {
    const char* name;
    std::string left;  // a file left as it is
    // True adds A.PRG, whose groups lack ge, so the note is due for it. False leaves nothing that
    // could be given the language, so the note must be absent although the run still fails.
    bool with_others;  // a file that is switched beside it
  } cases[] = {
      {"a NUL byte", nul, true},
      {"a CR alone", bare_cr, true},
      {"a line too long", too_long, true},
      {"a refused file alone", nul, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("B.PRG", c.left);
    if (c.with_others) dir.Write("A.PRG", kHelloUs);
    const RunResult r = Swap(dir, {"*.PRG", "VOX(ge)"});
    // The file left alone makes the exit code 1 in each case, whether or not the other one was
    // switched.
    EXPECT_EQ(r.exit_code, 1);
    // Only the start is compared, because the message about the file left alone follows and
    // differs from case to case.
    EXPECT_EQ(r.err.starts_with(NewLanguageNote("VOX(ge)")), c.with_others) << r.err;
    EXPECT_EQ(dir.Read("B.PRG"), c.left);
  }
}

// The note comes first; the run then does its work, its failures included.
TEST(SwapNewLanguageTest, NoteComesBeforeTheWorkAndTheWorkIsDone) {
  TempDir dir;
  dir.Write("A.PRG", kHelloUs);
  dir.Write("B.PRG", Lines({"? 'x'  && VOX(us) checked"}));
  const RunResult r = Swap(dir, {"*.PRG", "VOX(ge)"});
  EXPECT_EQ(r.exit_code, 1);
  // The full text fixes the order: the note about the whole run first, then the failure of the
  // single file.
  EXPECT_EQ(r.err, NewLanguageNote("VOX(ge)") +
                       "VOXswap: B.PRG: line 1: text in or after the language annotation would be "
                       "lost\n");
  // A.PRG is switched although B.PRG fails and the language is new. The us line is copied under ge
  // and the de line moves one blank to the right.
  EXPECT_EQ(dir.Read("A.PRG"), Lines({" ? 'Hello'  && VOX(ge)", "*? 'Hello'  && VOX(us)",
                                      "*  ? 'Hallo'  && VOX(de)", "x := 1"}));
}

// Whether the note is due is known from the switch itself; a message about
// a file before that is known is preceded by the note when the files not
// switched yet, the one reported included, have the language in no group.
TEST(SwapNewLanguageTest, NoteIsDecidedBeforeTheFirstMessage) {
  const std::string hidden = Lines({"? 'x'  && VOX(us) checked", "* ? 'y'  && VOX(ge)"});
  const std::string ge_group = Lines({"? 'a'  && VOX(us)", "* ? 'b'  && VOX(ge)"});
  const std::string too_long = Lines({"? 'a'  && VOX(us)", std::string(220, 'x')});
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::string err;
  } cases[] = {
      {"a later file has the language",
       {{"A.PRG", too_long}, {"B.PRG", ge_group}},
       "VOXrep: line too long in file A.PRG (1)\nVOXrep: file scanning aborted!!!\n"},
      {"the reported file has it in a group",
       {{"A.PRG", hidden}, {"B.PRG", kHelloUs}},
       "VOXswap: A.PRG: line 1: text in or after the language annotation would be lost\n"},
      {"no file has it",
       {{"A.PRG", kHelloUs}, {"B.PRG", too_long}, {"C.PRG", kHelloUs}},
       NewLanguageNote("VOX(ge)") +
           "VOXrep: line too long in file B.PRG (1)\nVOXrep: file scanning aborted!!!\n"},
      {"only in a file switched before the message",
       {{"A.PRG", ge_group}, {"B.PRG", too_long}},
       "VOXrep: line too long in file B.PRG (1)\nVOXrep: file scanning aborted!!!\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    for (const auto& [name, text] : c.files) dir.Write(name, text);
    const RunResult r = Swap(dir, {"*.PRG", "VOX(ge)"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, c.err);
  }
}

TEST(SwapLongLineTest, SourceWithTooLongLineIsLeftAsItWas) {
  const struct {
    const char* name;
    std::string source;
    // The number in brackets counts the lines before the long one, not its own line number: a long
    // third line gives (2) and a long first line gives (0). No new-language note comes first,
    // because B.PRG has de in a group.
    const char* messages;
  } cases[] = {
      {"210 characters", Lines({"? 'Hello'  && VOX(us)", "x := 1", std::string(210, 'x'), "y"}),
       "VOXrep: line too long in file A.PRG (2)\nVOXrep: file scanning aborted!!!\n"},
      {"300 characters as the last line without line end",
       Lines({"? 'Hello'  && VOX(us)", "*? 'Hallo'  && VOX(de)"}) + std::string(300, 'y'),
       "VOXrep: line too long in file A.PRG (2)\nVOXrep: file scanning aborted!!!\n"},
      {"the first line", Lines({std::string(211, 'z'), "? 'Hello'  && VOX(us)"}),
       "VOXrep: line too long in file A.PRG (0)\nVOXrep: file scanning aborted!!!\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("A.PRG", c.source);
    dir.Write("A.bak", "older backup\r\n");
    dir.Write("B.PRG", kHelloUs);
    const RunResult r = Swap(dir, {"*.PRG", "VOX(de)"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.messages);
    EXPECT_EQ(dir.Read("A.PRG"), c.source);
    // The older backup must survive, since replacing it for a source that is then left alone would
    // destroy it for nothing.
    EXPECT_EQ(dir.Read("A.bak"), "older backup\r\n");
    // The run goes on with the next file.
    EXPECT_EQ(dir.Read("B.PRG"), kHelloDe);
    EXPECT_EQ(dir.Read("B.bak"), kHelloUs);
    EXPECT_EQ(dir.List(), (Names{"A.PRG", "A.bak", "B.PRG", "B.bak"}));
  }
}

TEST(SwapOverflowTest, GroupOfHundredAndOneLinesEndsTheRun) {
  TempDir dir;
  std::string big = "? 'Hello'  && VOX(us)\r\n";
  // The us line and the tags l1 to l100 make one group of 101 lines, one more than the program
  // takes. Each tag is different because a repeated one would end the group early.
  for (int i = 1; i <= 100; ++i) big += "*? 'x'  && VOX(l" + std::to_string(i) + ")\r\n";
  dir.Write("A.PRG", kHelloUs);
  dir.Write("B.PRG", big);
  dir.Write("C.PRG", kHelloUs);
  const RunResult r = Swap(dir, {"*.PRG", "VOX(de)"});
  // Unlike a refused file, this ends the whole run with a code of its own. A.PRG, handled earlier,
  // stays switched with its backup, while C.PRG is never reached.
  EXPECT_EQ(r.exit_code, 201);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "*** OUT OF MEMORY ***\n");
  EXPECT_EQ(dir.Read("A.PRG"), kHelloDe);
  EXPECT_EQ(dir.Read("A.bak"), kHelloUs);
  EXPECT_EQ(dir.Read("B.PRG"), big);
  EXPECT_EQ(dir.Read("C.PRG"), kHelloUs);
  EXPECT_EQ(dir.List(), (Names{"A.PRG", "A.bak", "B.PRG", "C.PRG"}));
}

TEST(SwapOverflowTest, GroupOfHundredLinesIsWritten) {
  TempDir dir;
  // The leading blank chooses the layout without a shift, so the other commented lines pass
  // through unchanged and the expected text can be built from the source lines.
  std::string source = " ? 'Hello'  && VOX(us)\r\n";
  // The l50 line goes to the top and the former active line comes second, now with a star.
  std::string expected = " ? 'x'  && VOX(l50)\r\n*? 'Hello'  && VOX(us)\r\n";
  for (int i = 1; i <= 99; ++i) {
    const std::string line = "*? 'x'  && VOX(l" + std::to_string(i) + ")\r\n";
    source += line;
    // l50 already stands at the top and must not appear twice. The group has 1 + 99 = 100 lines
    // before and after, which is exactly the limit.
    if (i != 50) expected += line;
  }
  dir.Write("A.PRG", source);
  ExpectQuietSuccess(Swap(dir, {"A.PRG", "VOX(l50)"}));
  EXPECT_EQ(dir.Read("A.PRG"), expected);
}

TEST(SwapFileErrorTest, ReadOnlySourceIsLeftAsItWas) {
  TempDir dir;
  dir.Write("A.PRG", kHelloUs);
  dir.Write("B.PRG", kHelloUs);
  // Changed after writing, because the test itself could not fill a file that is already
  // read-only.
  dir.MakeReadOnly("A.PRG");
  const RunResult r = Swap(dir, {"*.PRG", "VOX(de)"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "VOXswap: A.PRG: Permission denied\n");
  EXPECT_EQ(dir.Read("A.PRG"), kHelloUs);
  EXPECT_EQ(dir.Read("B.PRG"), kHelloDe);
  // The missing A.bak shows that the program gives up on a source it may not write before it makes
  // a backup.
  EXPECT_EQ(dir.List(), (Names{"A.PRG", "B.PRG", "B.bak"}));
}

TEST(SwapFileErrorTest, RewrittenSourceKeepsItsPermissionBits) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows files have no permission bits";
#else
  // The modes include narrow and unusual ones. A file newly created with default permissions could
  // match one of them by chance, but not all four.
  for (mode_t mode : {0600u, 0640u, 0755u, 0704u}) {
    SCOPED_TRACE(mode);
    TempDir dir;
    dir.Write("A.PRG", kHelloUs);
    // The mode is set explicitly after writing because the umask limits the bits a new file gets
    // at creation, while chmod sets them exactly.
    ASSERT_EQ(::chmod((dir / "A.PRG").c_str(), mode), 0);
    ExpectQuietSuccess(Swap(dir, {"A.PRG", "VOX(de)"}));
    EXPECT_EQ(dir.Read("A.PRG"), kHelloDe);
    struct stat st;
    ASSERT_EQ(::stat((dir / "A.PRG").c_str(), &st), 0);
    // st_mode also holds the file type, so the mask keeps just the permission and special bits for
    // the comparison.
    EXPECT_EQ(st.st_mode & 07777, mode);
  }
#endif
}

}  // namespace
}  // namespace vox
