/*
 * Tests the switch of tagged line groups to another language on two levels. The first tests send
 * one file through a LineReader into memory and check why the switch ended, at which line, and
 * sometimes the bytes written. The failure tests run the whole command over a temporary directory,
 * on a disk that refuses chosen operations, and compare exit code, messages and the files left
 * behind. Table cases each get a fresh directory and a fresh switcher or disk, so no case sees the
 * state of another.
 */
#include "switcher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console_disk.h"
#include "faulty_disk.h"
#include "line_group.h"
#include "line_reader.h"
#include "line_switcher.h"
#include "memory_output.h"
#include "temp_dir.h"

namespace vox {
namespace {

using test::ConsoleDisk;
using test::MemoryOutput;
using test::TempDir;
using Names = std::vector<std::string>;

// Source and expected result of a switch to VOX(de). The de line moves to the front of its group:
// its star becomes a blank and one more blank is added, so "* ?" turns into three blanks and "?".
// The us line gains a star, and the untagged line passes unchanged.
const std::string kHelloUs = "? 'Hello'  && VOX(us)\r\n* ? 'Hallo'  && VOX(de)\r\nx := 1\r\n";
const std::string kHelloDe = "   ? 'Hallo'  && VOX(de)\r\n*? 'Hello'  && VOX(us)\r\nx := 1\r\n";

// Runs `switcher` over the file `name` of `dir` into memory.
struct SwitchRun {
  SwitchEnd::Reason end;
  // Lines taken in until the end: a line too long to read is not counted, a file header that stops
  // the switch is.
  uint64_t lines;
  // The line at fault, counted from 1; 0 in the table cases that end with kDone.
  uint64_t line;
  std::string written;
};

// Takes the switcher by reference so that a test can run one over several files and see what it
// carries along. The file is only read; the result goes to memory.
SwitchRun SwitchText(LineSwitcher& switcher, const TempDir& dir, const std::string& name,
                     std::string_view tag) {
  Fd fd = -1;
  EXPECT_EQ(RealDisk().OpenRead(dir / name, &fd), 0);
  LineReader reader(RealDisk(), fd);
  MemoryOutput out;
  SwitchRun run{};
  const SwitchEnd end = switcher.Switch(reader, out, tag);
  run.end = end.reason;
  run.lines = end.lines;
  run.line = end.line;
  run.written = out.Contents();
  RealDisk().Close(fd);
  return run;
}

TEST(LineSwitcherTest, GroupCutShortByLongLineIsNotCarriedIntoTheNextFile) {
  TempDir dir;
  dir.Write("A.PRG", "? 'Hello'  && VOX(us)\r\n" + std::string(210, 'x') + "\r\n");
  // Would continue the group of A.PRG if it had been left behind.
  dir.Write("B.PRG", "*? 'Hallo'  && VOX(de)\r\n");
  // One switcher serves both files, since only what it keeps between two calls could do harm: with
  // the us line left behind, the de line of B.PRG would be made active instead of being copied.
  LineSwitcher switcher;
  const SwitchRun a = SwitchText(switcher, dir, "A.PRG", "VOX(de)");
  EXPECT_EQ(a.end, SwitchEnd::Reason::kTooLong);
  EXPECT_EQ(a.lines, 1u);
  const SwitchRun b = SwitchText(switcher, dir, "B.PRG", "VOX(de)");
  EXPECT_EQ(b.end, SwitchEnd::Reason::kDone);
  EXPECT_EQ(b.lines, 1u);
  EXPECT_EQ(b.written, "*? 'Hallo'  && VOX(de)\r\n");
}

// The switch stops at the first line whose output could not be read back or
// would lose text, naming that line; the output is then abandoned.
TEST(LineSwitcherTest, StopsWhereTheOutputWouldBeUnusable) {
  const std::string x208(208, 'x');
  // A full group without the language, its third line hiding text: the
  // hidden text is named, the group not written.
  std::string full_group = "? 'x'  && VOX(l0)\r\n";
  for (int i = 1; i < 100; ++i)
    full_group += "*? 'x'  && VOX(l" + std::to_string(i) + ")" + (i == 2 ? "!" : "") + "\r\n";
  // The longest usable line has 209 characters. The first case has 3 + 193 + 13 = 209, and the
  // star or blank put in front makes 210. In the third, 199 characters and "&&VOX(us)" are 208,
  // but the normal form "  && VOX(us)" takes 12 instead of 9, which gives 211. Text after the tag
  // is refused where the line would be written anew, not where it is merely copied.
  const struct {
    const char* name;
    std::string source;
    const char* tag;
    SwitchEnd::Reason end;
    uint64_t line;
  } cases[] = {
      {"a line of 209 characters gains the shift's blank",
       "y := 1\r\n? '" + std::string(193, 'a') + "'  && VOX(us)\r\n", "VOX(de)",
       SwitchEnd::Reason::kLongOutput, 2},
      {"a line of 209 characters already active stays", x208.substr(0, 196) + "  && VOX(us)\r\n",
       "VOX(us)", SwitchEnd::Reason::kDone, 0},
      {"the annotation written in normal form grows", x208.substr(0, 199) + "&&VOX(us)\r\n",
       "VOX(us)", SwitchEnd::Reason::kLongOutput, 1},
      {"text after the tag", "x\r\n? 'x'  && VOX(us) checked\r\n", "VOX(us)",
       SwitchEnd::Reason::kHiddenText, 2},
      {"text after the tag of a commented group line",
       "? 'x'  && VOX(us)\r\n* ? 'y'  && VOX(de)!\r\n", "VOX(de)", SwitchEnd::Reason::kHiddenText,
       2},
      {"the tag inside a string", "? \"Type && VOX(de) to tag\"\r\n", "VOX(us)",
       SwitchEnd::Reason::kHiddenText, 1},
      {"text between the && and the tag", "? 'x'  && note VOX(us)\r\n", "VOX(us)",
       SwitchEnd::Reason::kHiddenText, 1},
      {"blanks after the tag are no text", "? 'x'  && VOX(us)   \r\n", "VOX(de)",
       SwitchEnd::Reason::kDone, 0},
      {"text after a language-independent tag is copied", "? 'x'  && VOX() checked\r\n", "VOX(de)",
       SwitchEnd::Reason::kDone, 0},
      {"a lone commented line is copied as it is", "* ? 'y'  && VOX(de) checked\r\n", "VOX(us)",
       SwitchEnd::Reason::kDone, 0},
      {"hidden text in a full group that lacks the language", full_group, "VOX(xx)",
       SwitchEnd::Reason::kHiddenText, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("A.PRG", c.source);
    LineSwitcher switcher;
    const SwitchRun run = SwitchText(switcher, dir, "A.PRG", c.tag);
    EXPECT_EQ(run.end, c.end);
    EXPECT_EQ(run.line, c.line);
  }
}

// A file whose first line that is not blank is a file header is a
// translation file: the switch stops there, before writing anything of it.
TEST(LineSwitcherTest, StopsAtOnceInATranslationFile) {
  const std::string header = "*==>  File  [A.PRG]  && VOX(it)\r\n";
  const std::string group = "[]" + std::string(71, '-') + "[1:1]\r\n? 'x'  && VOX(it)\r\n";
  // For a translation file the count runs up to and including the header, so two blank lines
  // before it give 3. With kDone it covers the whole file: one line of code, the header and the
  // two lines of the group give 4.
  const struct {
    const char* name;
    std::string source;
    SwitchEnd::Reason end;
    uint64_t lines;
  } cases[] = {
      {"a header first", header + group, SwitchEnd::Reason::kTranslationFile, 1},
      {"after blank and empty lines", "\r\n   \r\n" + header + group,
       SwitchEnd::Reason::kTranslationFile, 3},
      {"indented, without a tag", "  *==>  File  [A.PRG]\r\n" + group,
       SwitchEnd::Reason::kTranslationFile, 1},
      {"after a byte-order mark", "\xEF\xBB\xBF" + header + group,
       SwitchEnd::Reason::kTranslationFile, 1},
      {"LF line ends", "*==> file [a.prg]\n? 'x'  && VOX(it)\n",
       SwitchEnd::Reason::kTranslationFile, 1},
      {"a byte-order mark only counts at the start", "\r\n\xEF\xBB\xBF" + header,
       SwitchEnd::Reason::kDone, 2},
      {"a header after the first line with content", "x := 1\r\n" + header + group,
       SwitchEnd::Reason::kDone, 4},
      {"a tab is no blank", "\t" + header, SwitchEnd::Reason::kDone, 1},
      {"no bracket, no header", "*==>  File  A.PRG\r\n", SwitchEnd::Reason::kDone, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("A.PRG", c.source);
    LineSwitcher switcher;
    const SwitchRun run = SwitchText(switcher, dir, "A.PRG", "VOX(de)");
    EXPECT_EQ(run.end, c.end);
    EXPECT_EQ(run.lines, c.lines);
    if (c.end == SwitchEnd::Reason::kTranslationFile) {
      // Looks for the header's arrow instead of an empty output, because the blank lines before
      // the header may already have been written.
      EXPECT_EQ(run.written.find("==>"), std::string::npos);
    }
  }
}

// A group holds at most 100 lines, counting the copy that is added when the target language is
// lacking. So 99 lines without VOX(fr) still fit, 100 do not, and 101 are too many even though
// VOX(us) is among them.
TEST(LineSwitcherTest, FullGroupLackingTheTargetLanguageOverflows) {
  const struct {
    const char* name;
    int commented_lines;  // after the active us line
    const char* tag;
    bool overflows;
    // A commented line made active starts with two blanks, one for its star and one for the shift.
    // A copy of the active line "? 'Hello'" has no star to replace and starts with one.
    const char* active;  // the first line written
    int lines_written;
  } cases[] = {
      {"100 lines with the target language", 99, "VOX(l7)", false, "  ? 'x'  && VOX(l7)\r\n", 100},
      {"99 lines lacking it: the copy is the 100th", 98, "VOX(fr)", false,
       " ? 'Hello'  && VOX(fr)\r\n", 100},
      {"100 lines lacking it: the copy would be the 101st", 99, "VOX(fr)", true, "", 0},
      {"101 lines", 100, "VOX(us)", true, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string source = "? 'Hello'  && VOX(us)\r\n";
    for (int i = 1; i <= c.commented_lines; ++i)
      source += "*? 'x'  && VOX(l" + std::to_string(i) + ")\r\n";
    dir.Write("A.PRG", source);
    LineSwitcher switcher;
    if (c.overflows) {
      // Overflow comes as an exception, not as an end reason, so there is no SwitchRun to compare.
      EXPECT_THROW(SwitchText(switcher, dir, "A.PRG", c.tag), GroupOverflow);
    } else {
      const SwitchRun run = SwitchText(switcher, dir, "A.PRG", c.tag);
      EXPECT_EQ(run.end, SwitchEnd::Reason::kDone);
      EXPECT_EQ(run.lines, static_cast<uint64_t>(c.commented_lines + 1));
      EXPECT_EQ(std::count(run.written.begin(), run.written.end(), '\n'), c.lines_written);
      EXPECT_TRUE(run.written.starts_with(c.active)) << run.written.substr(0, 40);
    }
  }
}

// Each fault must hit A.PRG alone, with B.PRG as the proof that the run goes on. Faults set by
// count rely on A.PRG being handled first; the others name the path.
TEST(SwitcherFailureTest, FailedFileOperationLeavesTheSourceAndGoesOn) {
  const struct {
    const char* name;
    std::function<void(ConsoleDisk&, const TempDir&)> fault;
    int error;
    std::string shown;  // relative to the directory
  } cases[] = {
      {"directory not writable",
       [](ConsoleDisk& d, const TempDir&) { d.FailNthOf(DiskOp::kCreateExclusive, 1, EACCES); },
       EACCES, "A.PRG"},
      {"source cannot be opened",
       [](ConsoleDisk& d, const TempDir& dir) {
         // The predicate runs later, inside RunSwitcher, so it captures its own copy of the path;
         // a reference would dangle by then.
         const std::string a = dir / "A.PRG";
         d.FailWhen([a](DiskOp op,
                        const std::string& path) { return op == DiskOp::kOpenRead && path == a; },
                    EACCES);
       },
       EACCES, "A.PRG"},
      // The first read is A.PRG's, which takes all of it.
      {"read error", [](ConsoleDisk& d, const TempDir&) { d.FailNthOf(DiskOp::kRead, 1, EIO); },
       EIO, "A.PRG"},
      {"write error",
       [](ConsoleDisk& d, const TempDir&) { d.FailNthOf(DiskOp::kWrite, 1, ENOSPC); }, ENOSPC,
       "A.PRG"},
      // The new file is created with the source's permission bits; a sticky
      // bit is set afterwards.
      {"permission bits cannot be set",
       [](ConsoleDisk& d, const TempDir& dir) {
#ifndef _WIN32
         // The leading 1 of 01644 is the sticky bit, without which there would be no mode change
         // to fail. A failed ASSERT_EQ leaves only this lambda, not the test.
         ASSERT_EQ(::chmod((dir / "A.PRG").c_str(), 01644), 0);
#else
         (void)dir;
#endif
         d.FailNthOf(DiskOp::kChangeMode, 1, EPERM);
       },
       EPERM, "A.PRG"},
      // Without an older backup, the backup is a link made under its name.
      {"backup cannot be made",
       [](ConsoleDisk& d, const TempDir& dir) {
         const std::string backup = dir / "A.bak";
         d.FailWhen(
             [backup](DiskOp op, const std::string& path) {
               return (op == DiskOp::kLink || op == DiskOp::kRename) && path == backup;
             },
             EROFS);
       },
       EROFS, "A.bak"},
      {"rewritten file cannot take the source's name",
       [](ConsoleDisk& d, const TempDir& dir) {
         const std::string a = dir / "A.PRG";
         d.FailWhen(
             [a](DiskOp op, const std::string& path) { return op == DiskOp::kRename && path == a; },
             EIO);
       },
       EIO, "A.PRG"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
#ifdef _WIN32
    // A new file there has the writable source's attributes already: none is set.
    if (std::string_view(c.name) == "permission bits cannot be set") continue;
#endif
    TempDir dir;
    dir.Write("A.PRG", kHelloUs);
    dir.Write("B.PRG", kHelloUs);
    ConsoleDisk disk;
    c.fault(disk, dir);
    // One failed file is enough for exit code 1, even though B.PRG is switched.
    EXPECT_EQ(RunSwitcher(disk, {dir / "*.PRG", "VOX(de)"}), 1);
    // Without this check a case would prove nothing if its operation never took place.
    EXPECT_TRUE(disk.fired());
    EXPECT_EQ(disk.err, "VOXswap: " + (dir / c.shown) + ": " + std::strerror(c.error) + "\n");
    EXPECT_EQ(dir.Read("B.PRG"), kHelloDe);
    EXPECT_EQ(dir.Read("B.bak"), kHelloUs);
    // When the backup was made before the last step failed, it holds the
    // previous content too; nothing else is left behind.
    EXPECT_EQ(dir.Read("A.PRG"), kHelloUs);
    // Comparing the full listing also catches a temporary file that was not removed.
    Names listing = dir.List();
    if (dir.Exists("A.bak")) {
      EXPECT_EQ(dir.Read("A.bak"), kHelloUs);
      EXPECT_EQ(listing, (Names{"A.PRG", "A.bak", "B.PRG", "B.bak"}));
    } else {
      EXPECT_EQ(listing, (Names{"A.PRG", "B.PRG", "B.bak"}));
    }
  }
}

// A volume without hard links (FAT, many network shares, a file system that
// refuses them): the backup is a copy, the source switched as anywhere else.
TEST(SwitcherFailureTest, BackupIsACopyWhereHardLinksAreRefused) {
  // Each of these errors means that links are not to be had here, not that the backup failed, so
  // none may reach the messages or the exit code.
  for (const int refusal : {ENOTSUP, EPERM, EXDEV, EMLINK}) {
    SCOPED_TRACE(std::strerror(refusal));
    TempDir dir;
    dir.Write("A.PRG", kHelloUs);
    // The older backup must give way to the content just before this switch.
    dir.Write("A.bak", "older backup\r\n");
    ConsoleDisk disk;
    disk.FailWhen([](DiskOp op, const std::string&) { return op == DiskOp::kLink; }, refusal);
    EXPECT_EQ(RunSwitcher(disk, {dir / "A.PRG", "VOX(de)"}), 0) << disk.err;
    EXPECT_TRUE(disk.fired());
    EXPECT_EQ(disk.err, "");
    EXPECT_EQ(dir.Read("A.PRG"), kHelloDe);
    EXPECT_EQ(dir.Read("A.bak"), kHelloUs);
    EXPECT_EQ(dir.List(), (Names{"A.PRG", "A.bak"}));
  }
}

TEST(SwitcherFailureTest, TooLongLineMessagesNameTheFileWithoutDirectory) {
  TempDir dir;
  // Three lines precede the long one, and the message gives that 3, not the 4 of the line itself.
  // The pattern below is written in other case than the directory and file, which must still be
  // found.
  dir.Write("sub/Main.prg", "x\r\ny\r\nz\r\n" + std::string(250, 'q') + "\r\n");
  ConsoleDisk disk;
  EXPECT_EQ(RunSwitcher(disk, {dir / "SUB/*.PRG", "VOX(de)"}), 1);
  EXPECT_EQ(disk.err,
            "VOXrep: line too long in file Main.prg (3)\nVOXrep: file scanning aborted!!!\n");
  // No backup and no half-written file may remain after the abort.
  EXPECT_EQ(dir.List("sub"), Names{"Main.prg"});
}

}  // namespace
}  // namespace vox
