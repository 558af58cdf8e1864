/*
 * Runs small lambda bodies inside RunProgram and RunFileFrame and checks what comes back: the exit
 * code, and the text that reached standard output and the console. A ConsoleDisk stands in for the
 * system; its stdout_is_terminal, stdout_error and stdout_file are set before the run, and its
 * out, err and screen are read after it. The body works through a RunContext, whose output channel
 * goes to one stream or the other, and may end early by throwing GroupOverflow. The file frame
 * tests share a fixture that fills a temporary directory and records the files handed to the
 * per-file routine.
 */
#include "program_frame.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <string>
#include <vector>

#include "console_disk.h"
#include "faulty_disk.h"
#include "line_group.h"
#include "platform.h"
#include "safe_rewrite.h"
#include "skip_on_windows.h"
#include "temp_dir.h"

namespace vox {
namespace {

using test::ConsoleDisk;
using test::TempDir;

// Has no line end after its last line, while the console text below has one: the frame completes
// the line.
constexpr std::string_view kUsage = "Usage: VOXtest pattern [VOX(language)]\n  second line";
constexpr std::string_view kUsageOnConsole =
    "Usage: VOXtest pattern [VOX(language)]\n  second line\n";

ProgramInfo Info(bool follows_redirection) {
  return ProgramInfo{"VOXtest", kUsage, follows_redirection, false};
}

// Help and a wrong command line are settled before the body is called. A help switch wins even
// after a pattern, and both VOX() and the unclosed VOX(de are language errors.
TEST(ProgramFrameTest, UsageScreenAndCommandLineErrors) {
  const struct {
    std::vector<std::string> args;
    int exit_code;
    std::string console;
  } cases[] = {
      {{}, kExitOk, std::string(kUsageOnConsole)},
      {{"-h"}, kExitOk, std::string(kUsageOnConsole)},
      {{"*.prg", "/?"}, kExitOk, std::string(kUsageOnConsole)},
      // The message has no line end: the usage screen continues its line.
      {{"VOX()"}, kExitCommandLine, std::string(kLanguageError) + std::string(kUsageOnConsole)},
      {{"*.prg", "VOX(de"},
       kExitCommandLine,
       std::string(kLanguageError) + std::string(kUsageOnConsole)},
  };
  for (const auto& c : cases) {
    for (bool terminal : {true, false}) {
      SCOPED_TRACE(::testing::PrintToString(c.args) + (terminal ? " terminal" : " redirected"));
      ConsoleDisk disk;
      disk.stdout_is_terminal = terminal;
      bool ran = false;
      // Info(true) lets the output channel follow redirection, which shows that the usage screen
      // stays on the console even then.
      EXPECT_EQ(RunProgram(disk, Info(true), c.args, [&](RunContext&) { ran = true; }),
                c.exit_code);
      EXPECT_FALSE(ran);
      EXPECT_EQ(disk.err, c.console);
      EXPECT_EQ(disk.out, "");  // never on standard output
    }
  }
}

// --help and --version answer on standard output, in the console's line ends,
// whether it is a terminal or not; a failed write there is reported, a
// broken pipe ends the run silently.
TEST(ProgramFrameTest, HelpAndVersionOnStandardOutput) {
  const std::string end = kConsoleCrLf ? "\r\n" : "\n";
  const struct {
    std::vector<std::string> args;
    // The error that writes to standard output meet, 0 for none.
    int stdout_error;
    int exit_code;
    std::string out;
    std::string err;
  } cases[] = {
      {{"--help"},
       0,
       kExitOk,
       "Usage: VOXtest pattern [VOX(language)]" + end + "  second line" + end,
       ""},
      {{"x", "--version"},
       0,
       kExitOk,
       "VOXtest " VOX_VERSION + end + "Copyright (c) 2026 the VOX authors, under the MIT licence" +
           end,
       ""},
      {{"--help"},
       ENOSPC,
       kExitFailure,
       "",
       "VOXtest: (standard output): No space left on device\n"},
      {{"--version"}, EPIPE, kExitFailure, "", ""},
  };
  for (const auto& c : cases) {
    for (bool terminal : {true, false}) {
      SCOPED_TRACE(::testing::PrintToString(c.args) + (terminal ? " terminal" : " redirected") +
                   std::to_string(c.stdout_error));
      ConsoleDisk disk;
      disk.stdout_is_terminal = terminal;
      disk.stdout_error = c.stdout_error;
      bool ran = false;
      // For ENOSPC the run fails with a console line, for EPIPE it fails with the same exit code
      // and no text.
      EXPECT_EQ(RunProgram(disk, Info(true), c.args, [&](RunContext&) { ran = true; }),
                c.exit_code);
      EXPECT_FALSE(ran);
      EXPECT_EQ(disk.out, c.out);
      EXPECT_EQ(disk.err, c.err);
    }
  }
}

TEST(ProgramFrameTest, UsageScreenEndingInNewlineHasNoExtraLine) {
  ConsoleDisk disk;
  // This text brings its own last line end, so it must come out unchanged, where kUsage gets one
  // added.
  const ProgramInfo info{"VOXtest", "one\ntwo\n", false, false};
  EXPECT_EQ(RunProgram(disk, info, {}, [](RunContext&) {}), kExitOk);
  EXPECT_EQ(disk.err, "one\ntwo\n");
}

TEST(ProgramFrameTest, BodySeesTheCommandLine) {
  ConsoleDisk disk;
  std::vector<std::string> patterns;
  std::string tag;
  // The language parameter may stand between patterns: it is taken out of the list and the rest
  // keeps the order given, here b before a, not sorted. Its case is normalised, so vox(De) becomes
  // VOX(de).
  EXPECT_EQ(RunProgram(disk, Info(false), {"b.prg", "vox(De)", "a.prg"},
                       [&](RunContext& ctx) {
                         patterns = ctx.command_line.patterns;
                         tag = ctx.command_line.tag;
                       }),
            kExitOk);
  EXPECT_EQ(patterns, (std::vector<std::string>{"b.prg", "a.prg"}));
  EXPECT_EQ(tag, "VOX(de)");
}

// Where the output channel goes and how its lines end.
TEST(ProgramFrameTest, OutputChannelFollowsRedirectionOnlyWhenAsked) {
  // Two conditions must hold for standard output: the program asks for it and it is no terminal.
  // That leaves the first row, which also gets CR LF; the three others go to the console with LF.
  const struct {
    bool follows_redirection;
    bool terminal;
    std::string out;
    std::string err;
  } cases[] = {
      {true, false, "result\r\n", ""},
      {true, true, "", "result\n"},
      {false, false, "", "result\n"},
      {false, true, "", "result\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.follows_redirection) + std::to_string(c.terminal));
    ConsoleDisk disk;
    disk.stdout_is_terminal = c.terminal;
    EXPECT_EQ(RunProgram(disk, Info(c.follows_redirection), {"x"},
                         [&c](RunContext& ctx) {
                           // The body can ask where its output goes, and the answer must agree
                           // with the stream that receives the line below.
                           EXPECT_EQ(ctx.out_is_stdout(), c.follows_redirection && !c.terminal);
                           ctx.out.WriteLine("result");
                         }),
              kExitOk);
    EXPECT_EQ(disk.out, c.out);
    EXPECT_EQ(disk.err, c.err);
  }
}

TEST(ProgramFrameTest, ExitCodeShowsReportedFailures) {
  // Fail turns the exit code into kExitFailure and a note leaves it alone, also when both occur.
  // The body returns normally in each row, so the code comes from the reporter's record.
  const struct {
    bool fail;
    bool note;
    int exit_code;
    std::string console;
  } cases[] = {
      {false, false, kExitOk, ""},
      {false, true, kExitOk, "VOXtest: just a note\n"},
      {true, false, kExitFailure, "VOXtest: a.prg: Permission denied\n"},
      {true, true, kExitFailure, "VOXtest: a.prg: Permission denied\nVOXtest: just a note\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.fail) + std::to_string(c.note));
    ConsoleDisk disk;
    EXPECT_EQ(RunProgram(disk, Info(false), {"x"},
                         [&](RunContext& ctx) {
                           // The error number is printed as its text, EACCES as "Permission
                           // denied", after the program's name and the file's.
                           if (c.fail) ctx.reporter.Fail("a.prg", EACCES);
                           if (c.note) ctx.reporter.Note("just a note");
                         }),
              c.exit_code);
    EXPECT_EQ(disk.err, c.console);
  }
}

// Where standard output and the console meet (2>&1), each message comes after
// what the output channel held when it was written.
TEST(ProgramFrameTest, MessagesKeepTheirPlaceAmongTheOutput) {
  ConsoleDisk disk;
  // Redirected, so that output and messages take separate streams and their relative order could
  // be lost.
  disk.stdout_is_terminal = false;
  EXPECT_EQ(RunProgram(disk, Info(true), {"x"},
                       [](RunContext& ctx) {
                         ctx.out.WriteLine("first");
                         ctx.reporter.Fail("a.prg", EACCES);
                         ctx.out.WriteLine("second");
                         ctx.reporter.Note("just a note");
                         ctx.out.WriteLine("third");
                       }),
            kExitFailure);
  // screen holds both streams in the order of arrival. If "first" were still buffered when Fail
  // writes its message, it would appear after it; the channel therefore has to be flushed before a
  // message goes out.
  EXPECT_EQ(disk.screen,
            "first\r\nVOXtest: a.prg: Permission denied\nsecond\r\nVOXtest: just a note\n"
            "third\r\n");
}

TEST(ProgramFrameTest, GroupOverflowStopsTheRunWithItsMessage) {
  // The overflow message takes the way of the output channel, behind what the body wrote, and has
  // that channel's line ends: CR LF when redirected, LF on the console.
  const struct {
    bool terminal;
    std::string out;
    std::string err;
  } cases[] = {
      {false, "before\r\n*** OUT OF MEMORY ***\r\n", ""},
      {true, "", "before\n*** OUT OF MEMORY ***\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.terminal);
    ConsoleDisk disk;
    disk.stdout_is_terminal = c.terminal;
    bool after = false;
    EXPECT_EQ(RunProgram(disk, Info(true), {"x"},
                         [&](RunContext& ctx) {
                           ctx.out.WriteLine("before");
                           // The exception leaves the body at this point, and RunProgram turns it
                           // into kExitOverflow instead of letting it reach the test.
                           throw GroupOverflow{};
                           after = true;
                         }),
              kExitOverflow);
    EXPECT_FALSE(after);
    EXPECT_EQ(disk.out, c.out);
    EXPECT_EQ(disk.err, c.err);
  }
}

TEST(ProgramFrameTest, GroupOverflowAbandonsTheRewriteInProgress) {
  TempDir dir;
  // Source and older backup have different contents, so the checks at the end can tell if either
  // was replaced or one was copied over the other.
  dir.Write("main.prg", "old\r\n");
  dir.Write("main.bak", "older\r\n");
  ConsoleDisk disk;
  const ProgramInfo info{"VOXtest", kUsage, false, true};
  EXPECT_EQ(RunProgram(disk, info, {"x"},
                       [&](RunContext& ctx) {
                         SourceRewrite rewrite(ctx.names);
                         // A failed ASSERT_EQ returns from this lambda alone; the checks after
                         // RunProgram still run.
                         ASSERT_EQ(rewrite.Begin(dir / "main.prg"), 0);
                         rewrite.writer().WriteLine("half");
                         // Thrown before Commit: unwinding destroys rewrite, which gives up the
                         // new content. The listing below would show a temporary file left behind.
                         throw GroupOverflow{};
                       }),
            kExitOverflow);
  EXPECT_EQ(disk.err, "*** OUT OF MEMORY ***\n");
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"main.bak", "main.prg"}));
  EXPECT_EQ(dir.Read("main.prg"), "old\r\n");
  EXPECT_EQ(dir.Read("main.bak"), "older\r\n");
}

// A failed write on standard output ends the run with exit code 1; a broken
// pipe silently, any other reason with a console line. Also when the failure
// only shows at the final flush, or while writing the overflow message.
TEST(ProgramFrameTest, FailedStandardOutputEndsTheRun) {
  constexpr size_t kSmall = 10;       // fails only when flushed
  constexpr size_t kLarge = 1 << 20;  // fails while the body writes it
  const struct {
    int error;
    size_t size;
    // An overflow changes the exit code only if the body gets as far as throwing it. With kLarge
    // the write has failed by then, and kExitFailure stands.
    bool overflow;  // the body then stops with a group overflow
    int exit_code;
    std::string console;
  } cases[] = {
      {EPIPE, kSmall, false, kExitFailure, ""},
      {EPIPE, kLarge, false, kExitFailure, ""},
      {ENOSPC, kSmall, false, kExitFailure,
       "VOXtest: (standard output): No space left on device\n"},
      {ENOSPC, kLarge, false, kExitFailure,
       "VOXtest: (standard output): No space left on device\n"},
      {EFBIG, kSmall, false, kExitFailure, "VOXtest: (standard output): File too large\n"},
      // The write that fails ends the run before the overflow.
      {ENOSPC, kLarge, true, kExitFailure, "VOXtest: (standard output): No space left on device\n"},
      // The overflow message itself cannot be written.
      {EPIPE, kSmall, true, kExitOverflow, ""},
      {ENOSPC, kSmall, true, kExitOverflow,
       "VOXtest: (standard output): No space left on device\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.error) + " " + std::to_string(c.size) +
                 (c.overflow ? " overflow" : ""));
    ConsoleDisk disk;
    disk.stdout_is_terminal = false;
    disk.stdout_error = c.error;
    bool after = false;
    EXPECT_EQ(RunProgram(disk, Info(true), {"x"},
                         [&](RunContext& ctx) {
                           // Ten bytes stay in the buffer and the body goes on; 1 << 20 bytes,
                           // about a million, force a write while the body is running.
                           ctx.out.WriteLine(std::string(c.size, 'a'));
                           if (c.overflow) throw GroupOverflow{};
                           after = true;
                         }),
              c.exit_code);
    // Reached in one situation: a small write that has not failed yet, with no overflow after it.
    // A large write that fails leaves the body at the WriteLine call.
    EXPECT_EQ(after, !c.overflow && c.size == kSmall);
    EXPECT_EQ(disk.err, c.console);
  }
}

// SIGPIPE and SIGXFSZ are ignored, so that a closed pipe and the file size
// limit arrive as write errors instead of ending the process.
#ifdef _WIN32
// Windows has no such signals: a write to a pipe whose reading end is closed
// fails, and the run goes on to its end. There is no file size limit.
TEST(ProgramFrameTest, WriteSignalsBecomeErrors) {
  int ends[2];
  ASSERT_EQ(_pipe(ends, 4096, _O_BINARY), 0);
  // The reading end must be closed before the run, or the write could succeed into the pipe's
  // buffer.
  _close(ends[0]);
  int error = 0;
  ConsoleDisk disk;
  const int code = RunProgram(disk, Info(false), {"x"}, [&](RunContext& ctx) {
    const std::string block(8192, 'a');
    // The error is kept here and not reported to the frame, so the exit code below stays kExitOk.
    error = ctx.disk.Write(ends[1], block.data(), block.size());
  });
  _close(ends[1]);
  EXPECT_EQ(code, kExitOk);
  EXPECT_EQ(error, EPIPE);
}
#else
TEST(ProgramFrameTest, WriteSignalsBecomeErrors) {
  enum class Kind { kClosedPipe, kFileSizeLimit };
  for (Kind kind : {Kind::kClosedPipe, Kind::kFileSizeLimit}) {
    SCOPED_TRACE(static_cast<int>(kind));
    TempDir dir;
    // The run takes place in a child process: a signal that is not ignored would end the child,
    // not the test program, and the file size limit set there does not touch the other tests.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves by _exit on every path, so neither the destructor of dir nor the test
    // framework's own ending runs twice. The codes 10, 11 and 12 tell which step went wrong.
    if (child == 0) {
      Fd fd = -1;
      if (kind == Kind::kClosedPipe) {
        int ends[2];
        if (::pipe(ends) != 0) ::_exit(10);
        ::close(ends[0]);
        fd = ends[1];
      } else {
        // Half the size of the block written below, so the block cannot fit: at 4096 bytes the
        // system refuses more, with EFBIG once SIGXFSZ is ignored.
        const struct rlimit limit = {4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        if (RealDisk().CreateExclusive(dir / "big", 0600, &fd) != 0) ::_exit(11);
      }
      int error = 0;
      ConsoleDisk disk;
      // The signals are ignored by RunProgram itself, so the write has to happen inside its body.
      const int code = RunProgram(disk, Info(false), {"x"}, [&](RunContext& ctx) {
        const std::string block(8192, 'a');
        error = ctx.disk.Write(fd, block.data(), block.size());
      });
      ::_exit(code == kExitOk && (error == EPIPE || error == EFBIG) ? 0 : 12);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Checked first, because an exit status means something only for a child that exited;
    // otherwise the signal's number is the useful message.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}
#endif

// The file frame: the patterns' files in order, each once, and the output
// file itself skipped when the channel is on standard output.
class FileFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each file holds its own name as content.
    for (const char* name : {"a.prg", "b.prg", "c.prg", "out.prg"}) dir_.Write(name, name);
  }

  // Runs the frame over the patterns (relative to the directory) and returns
  // the names the per-file routine got, in order.
  std::vector<std::string> Run(ConsoleDisk& disk, const std::vector<std::string>& patterns,
                               bool follows_redirection, int* exit_code) {
    // The directory is put in front of each pattern, so the run does not depend on the current
    // directory.
    std::vector<std::string> args;
    for (const std::string& p : patterns) args.push_back(dir_ / p);
    std::vector<std::string> seen;
    // The number of bytes the channel should hold when the next file starts.
    size_t written = 0;
    *exit_code = RunFileFrame(
        disk, Info(follows_redirection), args, [&](RunContext& ctx, const FileNode& node) {
          // What earlier files wrote is already out.
          const std::string& channel = ctx.out_is_stdout() ? disk.out : disk.err;
          // Compared before this file writes anything: output of an earlier file still sitting in
          // the buffer would make the channel shorter than written.
          EXPECT_EQ(channel.size(), written) << node.name;
          ctx.out.WriteLine(node.name);
          // The name plus its line end, 2 bytes for CR LF on standard output and 1 for LF on the
          // console: a.prg counts as 7 or 6.
          written += node.name.size() + (ctx.out_is_stdout() ? 2 : 1);
          seen.push_back(node.name);
        });
    return seen;
  }

  TempDir dir_;
};

TEST_F(FileFrameTest, ProcessesThePatternsFilesInOrderEachOnce) {
  // Patterns are taken in the order given, and the files of one wildcard by name. A file keeps the
  // place of its first match: b.prg before *.prg gives b, a, c, out. A pattern without files is no
  // failure.
  const struct {
    std::vector<std::string> patterns;
    std::vector<std::string> files;
  } cases[] = {
      {{"*.prg"}, {"a.prg", "b.prg", "c.prg", "out.prg"}},
      {{"c.prg", "a.prg"}, {"c.prg", "a.prg"}},
      {{"b.prg", "*.prg"}, {"b.prg", "a.prg", "c.prg", "out.prg"}},
      {{"nothing.*"}, {}},
      {{"a.prg", "a.prg"}, {"a.prg"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.patterns));
    ConsoleDisk disk;
    // Not an exit code the test expects, so a value never set would be noticed.
    int exit_code = -1;
    const std::vector<std::string> seen = Run(disk, c.patterns, false, &exit_code);
    EXPECT_EQ(exit_code, kExitOk);
    EXPECT_EQ(seen, c.files);
  }
}

// Reading the file that receives the output would feed the run its own results. It is skipped with
// a note, and the exit code stays kExitOk.
TEST_F(FileFrameTest, SkipsTheOutputFileItself) {
  const struct {
    bool follows_redirection;
    bool terminal;
    std::vector<std::string> files;
    std::string out;
    std::string console;
  } cases[] = {
      {true,
       false,
       {"a.prg", "b.prg", "c.prg"},
       "a.prg\r\nb.prg\r\nc.prg\r\n",
       "VOXtest: DIR/out.prg: skipped, it is the output file\n"},
      // On the console there is no output file to protect.
      {true, true, {"a.prg", "b.prg", "c.prg", "out.prg"}, "", "a.prg\nb.prg\nc.prg\nout.prg\n"},
      {false, false, {"a.prg", "b.prg", "c.prg", "out.prg"}, "", "a.prg\nb.prg\nc.prg\nout.prg\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.follows_redirection) + std::to_string(c.terminal));
    ConsoleDisk disk;
    disk.stdout_is_terminal = c.terminal;
    // Set in all three rows, also where the channel is the console, to show that the skipping
    // depends on the channel and not on this name alone.
    disk.stdout_file = dir_ / "out.prg";
    int exit_code = -1;
    EXPECT_EQ(Run(disk, {"*.prg"}, c.follows_redirection, &exit_code), c.files);
    EXPECT_EQ(exit_code, kExitOk);
    EXPECT_EQ(disk.out, c.out);
    // The temporary directory's path is known only now, so DIR in the expected text is replaced by
    // it; texts without DIR stay as they are.
    std::string console = c.console;
    if (const size_t at = console.find("DIR"); at != std::string::npos)
      console.replace(at, 3, dir_.path());
    EXPECT_EQ(disk.err, console);
  }
}

TEST(ArgumentsTest, DropsTheProgramName) {
  VOX_SKIP_ON_WINDOWS("the parameters come from the wide command line there, not from argv");
  // Writable arrays, since argv takes char* and a string literal does not convert to that.
  char program[] = "VOXtest";
  char first[] = "*.prg";
  char second[] = "VOX(de)";
  char* argv[] = {program, first, second, nullptr};
  EXPECT_EQ(Arguments(3, argv), (std::vector<std::string>{"*.prg", "VOX(de)"}));
  // The count decides, not the closing null: with 1 the two parameters behind the program name are
  // ignored.
  EXPECT_TRUE(Arguments(1, argv).empty());
}

}  // namespace
}  // namespace vox
