// VOXclean run on real files: the listing's bytes, where it goes, the exit
// code, and the sources left exactly as they were.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <string>
#include <utility>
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

using Files = std::vector<std::pair<std::string, std::string>>;

// The star rows are four characters longer than the name, to cover the "* " before it and the " *"
// after it: "A.PRG" has 5 characters and gets 9 stars. The name goes in uncut and with any
// directory part. Only a listing expected on a terminal passes another line end than the default.
std::string Banner(const std::string& full_name, const std::string& end = "\r\n") {
  const std::string stars(full_name.size() + 4, '*');
  return Lines({stars, "* " + full_name + " *", stars}, end);
}

std::string TooLong(const std::string& name, int lines_before) {
  return Lines({"VOXrep: line too long in file " + name + " (" + std::to_string(lines_before) + ")",
                "VOXrep: file scanning aborted!!!"});
}

RunResult Clean(const TempDir& dir, const std::vector<std::string>& args,
                StdoutKind kind = StdoutKind::kPipe) {
  // The temporary directory is the working directory of the run, so arguments such as "*.PRG" and
  // the names in banners and messages stay relative and can be compared byte for byte.
  return RunInDirectory(VOXCLEAN_PATH, args, dir.path(), kind);
}

void WriteFiles(const TempDir& dir, const Files& files) {
  for (const auto& [name, content] : files) dir.Write(name, content);
}

// The cleaner only reads: every file as it was, and no file added.
void ExpectUnchanged(const TempDir& dir, const Files& files,
                     const std::vector<std::string>& names) {
  // The contents are compared with the bytes the test wrote, and the names with a list the caller
  // supplies, which also catches a file that was added or removed.
  for (const auto& [name, content] : files) EXPECT_EQ(dir.Read(name), content) << name;
  EXPECT_EQ(dir.List(), names);
}

// One line without annotation, one group of three languages with "us" active and the others
// commented out, and one line with the language independent VOX(). The groups and plain lines of
// the listing can thus be checked from a single source.
const std::string kExample = Lines({"? 'plain'", "? 'Hello'  && VOX(us)", "* ? 'Hallo'  && VOX(de)",
                                    "* ? 'Bonjour'  && VOX(fr)", "x := 1  && VOX()"});

TEST(Clean, ExampleInTwoLanguages) {
  const struct {
    const char* tag;
    // With VOX(de) the commented German line is chosen and its "* " becomes two blanks, so the
    // statement keeps its column. No line of the group has VOX(it), so the active "us" line stands
    // in for it. In both cases the annotation and the blanks before it are gone, and the VOX()
    // line is listed as "x := 1".
    std::string expected;
  } cases[] = {
      {"VOX(de)",
       "************\r\n* MAIN.PRG *\r\n************\r\n? 'plain'\r\n  ? 'Hallo'\r\nx := 1\r\n"},
      {"VOX(it)",
       "************\r\n* MAIN.PRG *\r\n************\r\n? 'plain'\r\n? 'Hello'\r\nx := 1\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    TempDir dir;
    dir.Write("MAIN.PRG", kExample);
    const RunResult r = Clean(dir, {"MAIN.PRG", c.tag});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, c.expected);
    EXPECT_EQ(r.err, "");
    ExpectUnchanged(dir, {{"MAIN.PRG", kExample}}, {"MAIN.PRG"});
  }
}

// One run of the cleaner: the files to write first, the arguments, and the exact result. A case
// that expects success leaves out the last two fields, which then demand exit code 0 and an empty
// standard error. The files serve twice, as input and as the contents expected after the run.
struct ListingCase {
  const char* name;
  Files files;
  std::vector<std::string> args;
  std::string out;
  int exit_code = 0;
  std::string err = "";
};

// The console line for a listing cut short at line `line` of `name`.
std::string LongLineNamed(const std::string& name, int line) {
  // Line numbers here start at 1 and name the long line itself, which is not listed.
  return "VOXclean: " + name + ": line " + std::to_string(line) +
         ": 210 characters or more, the rest of the file was not read\n";
}

TEST(Clean, Listings) {
  // The two lengths on either side of the limit: 209 characters are listed in full, 210 end the
  // file's listing.
  const std::string l209(209, 'x');
  const std::string l210(210, 'y');
  // 90 characters in all, so the banner is 94 wide and would show any cut.
  const std::string long_name = std::string(86, 'N') + ".PRG";
  // A plain line, then a group of 101 lines: the active "us" line and 100 commented ones with
  // different tags, l1 to l100. The plain line must be listed before the group overflows. The case
  // shows that 101 lines are too many, not where the exact limit lies.
  std::string overflow = Lines({"? 0", "? 'a'  && VOX(us)"});
  for (int i = 1; i <= 100; ++i) overflow += "* ? 'b'  && VOX(l" + std::to_string(i) + ")\r\n";

  // The exit codes tell three outcomes apart. A wildcard that matches nothing, even in a directory
  // that does not exist, is no error: 0 and no output. A file that is missing by name or cut short
  // gives 1, and the run goes on to the next file. A group overflow gives 201 and ends the run, so
  // B.PRG gets no banner. A cut file is reported twice if a line is too long, on standard output
  // by TooLong and on standard error by LongLineNamed, but only on standard error for a stray LF.
  const ListingCase cases[] = {
      {"banner of a name without directory",
       {{"A.PRG", ""}},
       {"A.PRG"},
       "*********\r\n* A.PRG *\r\n*********\r\n"},
      {"banner with the directory part",
       {{"SRC/A.PRG", "? 1\r\n"}},
       {"SRC/*.PRG"},
       "*************\r\n* SRC/A.PRG *\r\n*************\r\n? 1\r\n"},
      {"directory part as typed, name as on disk",
       {{"SRC/Main.Prg", "? 1\r\n"}},
       {"src/*.PRG"},
       Banner("src/Main.Prg") + "? 1\r\n"},
      {"long name not cut", {{long_name, "? 1\r\n"}}, {"*.PRG"}, Banner(long_name) + "? 1\r\n"},
      {"empty file: banner only", {{"E.PRG", ""}}, {"E.PRG"}, Banner("E.PRG")},
      {"group whose lines are all commented",
       {{"A.PRG", Lines({"* ? 'Hello'  && VOX(us)", "*? 'Hallo'  && VOX(de)"})}},
       {"A.PRG", "VOX(de)"},
       Banner("A.PRG") + Lines({"* ? 'Hello'", "*? 'Hallo'"})},
      {"two active lines in a row",
       {{"A.PRG", Lines({"? 'Hello'  && VOX(us)", "? 'Hallo'  && VOX(de)"})}},
       {"A.PRG", "VOX(fr)"},
       Banner("A.PRG") + Lines({"? 'Hello'", "? 'Hallo'"})},
      {"repeated tag",
       {{"A.PRG",
         Lines({"? 'Hello'  && VOX(us)", "* ? 'Hallo'  && VOX(de)", "* ? 'Servus'  && VOX(de)"})}},
       {"A.PRG", "VOX(de)"},
       Banner("A.PRG") + Lines({"  ? 'Hallo'", "* ? 'Servus'"})},
      {"line of 209 characters",
       {{"A.PRG", Lines({"? 1", l209, "? 3"})}},
       {"A.PRG"},
       Banner("A.PRG") + Lines({"? 1", l209, "? 3"})},
      {"line of 209 characters last, without line end",
       {{"A.PRG", "? 1\r\n" + l209}},
       {"A.PRG"},
       Banner("A.PRG") + Lines({"? 1", l209})},
      {"line of 210 characters ends the file's listing",
       {{"A.PRG", Lines({"? 1", l210, "? 3"})}, {"B.PRG", "? 'b'\r\n"}},
       {"*.PRG"},
       Banner("A.PRG") + "? 1\r\n" + TooLong("A.PRG", 1) + Banner("B.PRG") + "? 'b'\r\n",
       1,
       LongLineNamed("A.PRG", 2)},
      {"line of 210 characters last",
       {{"A.PRG", "? 1\r\n? 2\r\n" + l210 + "\r\n"}},
       {"A.PRG"},
       Banner("A.PRG") + "? 1\r\n? 2\r\n" + TooLong("A.PRG", 2),
       1,
       LongLineNamed("A.PRG", 3)},
      {"line of 210 characters last, without line end",
       {{"A.PRG", "? 1\r\n" + l210}},
       {"A.PRG"},
       Banner("A.PRG") + "? 1\r\n" + TooLong("A.PRG", 1),
       1,
       LongLineNamed("A.PRG", 2)},
      {"long first line, message without directory",
       {{"SRC/A.PRG", std::string(500, 'z') + "\r\n? 2\r\n"}},
       {"SRC/A.PRG"},
       Banner("SRC/A.PRG") + TooLong("A.PRG", 0),
       1,
       LongLineNamed("SRC/A.PRG", 1)},
      {"pending group written before the messages",
       {{"A.PRG", Lines({"? 'Hello'  && VOX(us)", "* ? 'Hallo'  && VOX(de)", l210})}},
       {"A.PRG", "VOX(de)"},
       Banner("A.PRG") + "  ? 'Hallo'\r\n" + TooLong("A.PRG", 2),
       1,
       LongLineNamed("A.PRG", 3)},
      {"backups listed like any other file",
       {{"A.BAK", "? 'old'\r\n"}, {"A.PRG", "? 'new'\r\n"}, {"b.bak", "? 'b'\r\n"}},
       {"*.*"},
       Banner("A.BAK") + "? 'old'\r\n" + Banner("A.PRG") + "? 'new'\r\n" + Banner("b.bak") +
           "? 'b'\r\n"},
      {"pattern that matches nothing", {{"A.PRG", "? 1\r\n"}}, {"*.XYZ", "VOX(de)"}, ""},
      {"no pattern at all", {{"A.PRG", "? 1\r\n"}}, {"VOX(de)"}, ""},
      {"directory that does not exist", {{"A.PRG", "? 1\r\n"}}, {"NODIR/*.PRG"}, ""},
      {"a name of no file is reported, the others listed",
       {{"A.PRG", "? 1\r\n"}},
       {"MIAN.PRG", "A.PRG"},
       Banner("A.PRG") + "? 1\r\n",
       1,
       "VOXclean: MIAN.PRG: No such file or directory\n"},
      {"switches have no effect",
       {{"MAIN.PRG", kExample}},
       {"/ADD", "MAIN.PRG", "-new", "VOX(it)"},
       Banner("MAIN.PRG") + Lines({"? 'plain'", "? 'Hello'", "x := 1"})},
      {"pattern matched without regard to case",
       {{"A.PRG", "? 'a'\r\n"}, {"b.prg", "? 'b'\r\n"}, {"c.txt", "? 'c'\r\n"}},
       {"*.prg"},
       Banner("A.PRG") + "? 'a'\r\n" + Banner("b.prg") + "? 'b'\r\n"},
      {"several patterns, each file once, in their order",
       {{"A.PRG", "? 'a'\r\n"}, {"B.PRG", "? 'b'\r\n"}},
       {"B.PRG", "A.PRG", "*.PRG"},
       Banner("B.PRG") + "? 'b'\r\n" + Banner("A.PRG") + "? 'a'\r\n"},
      {"LF source listed with CR LF",
       {{"A.PRG", "? 'Hello'  && VOX(us)\n* ? 'Hallo'  && VOX(de)\nx  && VOX()\n? 'end'"}},
       {"A.PRG", "VOX(de)"},
       Banner("A.PRG") + Lines({"  ? 'Hallo'", "x", "? 'end'"})},
      {"LF inside a CR LF file ends the listing before that line",
       {{"A.PRG", "? 0\r\n? 1\n? 2\r\n"}, {"B.PRG", "? 'b'\r\n"}},
       {"*.PRG"},
       Banner("A.PRG") + "? 0\r\n" + Banner("B.PRG") + "? 'b'\r\n",
       1,
       "VOXclean: A.PRG: line 2: LF without CR in a file of CR LF lines\n"},
      {"group overflow stops the run",
       {{"A.PRG", overflow}, {"B.PRG", "? 'b'\r\n"}},
       {"*.PRG", "VOX(us)"},
       Banner("A.PRG") + "? 0\r\n*** OUT OF MEMORY ***\r\n",
       201},
  };
  for (const ListingCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFiles(dir, c.files);
    // Taken from the directory itself before the run, so a case need not give its files in the
    // order or form in which List returns them.
    const std::vector<std::string> before = dir.List();
    const RunResult r = Clean(dir, c.args);
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    ExpectUnchanged(dir, c.files, before);
  }
}

// A pipe and a file receive the listing on standard output with CR LF. When standard output is a
// terminal, the same lines are expected on standard error with a bare LF, and nothing on standard
// output.
TEST(Clean, ListingFollowsStandardOutput) {
  VOX_SKIP_ON_WINDOWS("a console cannot be captured on Windows");
  const struct {
    StdoutKind kind;
    std::string out;
    std::string err;
  } cases[] = {
      {StdoutKind::kPipe, Banner("MAIN.PRG") + Lines({"? 'plain'", "  ? 'Hallo'", "x := 1"}), ""},
      {StdoutKind::kFile, Banner("MAIN.PRG") + Lines({"? 'plain'", "  ? 'Hallo'", "x := 1"}), ""},
      {StdoutKind::kTerminal, "",
       Banner("MAIN.PRG", "\n") + Lines({"? 'plain'", "  ? 'Hallo'", "x := 1"}, "\n")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    TempDir dir;
    dir.Write("MAIN.PRG", kExample);
    const RunResult r = Clean(dir, {"*.PRG", "VOX(de)"}, c.kind);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
}

// The lines end in LF alone, whatever standard output is, because this text is expected on
// standard error.
const std::string kUsage = Lines(
    {"VOXclean v1.2", "USAGE: ", "VOXclean [wildcard[.ext]] [VOX(language)] [>file]", "",
     "Scans all the source files identified by", "[wildcard.[ext]] and writes into the standard",
     "output all the lines in each file but those that",
     "have a language annotation that are different",
     "from VOX(language) and the language independent", "annotation VOX()."},
    "\n");

// Asking for help gives exit code 0, also after a valid pattern and tag. A tag with no language or
// no closing parenthesis gives 2, whether it comes first or last; its message has no line end, so
// the usage text follows on the same line. Each of the six cases runs with all three kinds of
// standard output.
TEST(Clean, UsageScreenNeverOnStandardOutput) {
  VOX_SKIP_ON_WINDOWS("a console cannot be captured on Windows");
  const struct {
    std::vector<std::string> args;
    int exit_code;
    std::string err;
  } cases[] = {
      {{}, 0, kUsage},
      {{"-?"}, 0, kUsage},
      {{"/h"}, 0, kUsage},
      {{"*.PRG", "VOX(de)", "/?"}, 0, kUsage},
      {{"*.PRG", "VOX()"}, 2, "VOX(): ERROR in language parameter" + kUsage},
      {{"VOX(de", "*.PRG"}, 2, "VOX(): ERROR in language parameter" + kUsage},
  };
  for (const StdoutKind kind : {StdoutKind::kPipe, StdoutKind::kFile, StdoutKind::kTerminal}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(static_cast<int>(kind));
      // The check for an empty list is needed because back() on an empty vector is undefined, and
      // the first case has no arguments.
      SCOPED_TRACE(c.args.empty() ? "(none)" : c.args.back());
      TempDir dir;
      // A file that "*.PRG" matches, so that a run which listed it despite the help switch or the
      // bad tag would show in the output.
      dir.Write("A.PRG", "? 1\r\n");
      const RunResult r = Clean(dir, c.args, kind);
      EXPECT_EQ(r.exit_code, c.exit_code);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, c.err);
    }
  }
}

// The pattern "*.*" also matches the file that receives the listing. Reading it would feed the
// listing back into itself, so it is left out and named on standard error, and the exit code stays
// 0. Only the name is checked, not the wording of the message.
TEST(Clean, OutputFileInTheListedDirectoryIsSkipped) {
  TempDir dir;
  dir.Write("A.PRG", "? 'a'\r\n");
  dir.Write("Z.PRG", "? 'z'\r\n");
  RunOptions options;
  options.cwd = dir.path();
  options.stdout_kind = StdoutKind::kFile;
  // Clean has no parameter for the output file, so this test fills in the options and calls
  // RunProcess itself.
  options.stdout_file = dir / "all.txt";
  const RunResult r = RunProcess(VOXCLEAN_PATH, {"*.*"}, options);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, Banner("A.PRG") + "? 'a'\r\n" + Banner("Z.PRG") + "? 'z'\r\n");
  EXPECT_NE(r.err.find("all.txt"), std::string::npos) << r.err;
}

// Permission bits and /proc are POSIX matters.
#ifndef _WIN32
// B.PRG cannot be read; A.PRG and C.PRG are listed around it.
void ExpectUnreadableReported(const TempDir& dir, const std::string& reason) {
  // The caller must have put the unreadable B.PRG in place already. Its neighbours in the order of
  // the listing show that the run goes on after the failure, and that B.PRG leaves no banner
  // behind, while the exit code still becomes 1.
  dir.Write("A.PRG", "? 'a'\r\n");
  dir.Write("C.PRG", "? 'c'  && VOX(us)\r\n");
  const RunResult r = Clean(dir, {"*.PRG"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, Banner("A.PRG") + "? 'a'\r\n" + Banner("C.PRG") + "? 'c'\r\n");
  EXPECT_EQ(r.err, "VOXclean: B.PRG: " + reason + "\n");
}

TEST(Clean, FileThatCannotBeOpenedIsReported) {
  // Root passes the permission check, so the open would succeed and the expected message would not
  // appear.
  if (::geteuid() == 0) GTEST_SKIP() << "root opens files without read permission";
  TempDir dir;
  dir.Write("B.PRG", "? 'b'\r\n");
  ASSERT_EQ(::chmod((dir / "B.PRG").c_str(), 0), 0);
  ExpectUnreadableReported(dir, "Permission denied");
  struct stat st;
  ASSERT_EQ(::stat((dir / "B.PRG").c_str(), &st), 0);
  // The mask keeps the permission bits and drops the file type. They must still be 0, so the
  // cleaner may not change the mode to get at the file.
  EXPECT_EQ(st.st_mode & 07777, 0u);
}

TEST(Clean, FileThatCannotBeReadIsReported) {
  // A link to the process's own memory: a regular file that opens and whose
  // first byte cannot be read.
  const int probe = ::open("/proc/self/mem", O_RDONLY);
  char byte;
  // The order matters: pread runs only if the open succeeded, and errno is looked at only after
  // pread has failed and before close can change it.
  const bool read_fails = probe >= 0 && ::pread(probe, &byte, 1, 0) < 0 && errno == EIO;
  if (probe >= 0) ::close(probe);
  // Covers systems without this /proc entry as well as those where the read gives another result;
  // the message expected below depends on EIO.
  if (!read_fails) GTEST_SKIP() << "/proc/self/mem does not fail here";
  TempDir dir;
  // "self" is resolved by the process that opens the link, so the cleaner meets its own memory,
  // not that of the test. The open succeeds and the failure comes with the first read, unlike in
  // the test before.
  ASSERT_EQ(::symlink("/proc/self/mem", (dir / "B.PRG").c_str()), 0);
  ExpectUnreadableReported(dir, "Input/output error");
}

#endif

TEST(Clean, ClosedPipeEndsQuietly) {
  TempDir dir;
  dir.Write("A.PRG", kExample);
  dir.Write("B.PRG", kExample);
  const RunResult r = Clean(dir, {"*.PRG"}, StdoutKind::kClosedPipe);
  EXPECT_EQ(r.exit_code, 1);
  // A write to a pipe without a reader raises SIGPIPE, which by default kills the process. Signal
  // 0 together with exit code 1 means that the cleaner ended by itself.
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.err, "");
}

TEST(Clean, FullFileSystemIsReported) {
  VOX_SKIP_ON_WINDOWS("Windows has no file size limit for a process");
  TempDir dir;
  dir.Write("A.PRG", kExample);
  RunOptions options;
  options.cwd = dir.path();
  options.stdout_kind = StdoutKind::kFile;
  // The banner of A.PRG alone takes 33 bytes, three lines of 9 characters and CR LF, so the limit
  // is hit within the first banner.
  options.file_size_limit = 16;
  const RunResult r = RunProcess(VOXCLEAN_PATH, {"*.PRG"}, options);
  EXPECT_EQ(r.exit_code, 1);
  // Growing a file past the limit raises SIGXFSZ, which by default kills the process; the cleaner
  // must outlive it to report the failed write.
  EXPECT_EQ(r.signal, 0);
  EXPECT_LE(r.out.size(), 16u);
  // A result of 0 from rfind with start position 0 means that the text begins with this prefix.
  // What stands between the prefix and the system's reason is left open.
  EXPECT_EQ(r.err.rfind("VOXclean: ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace vox
