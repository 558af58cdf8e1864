/*
 * Exercises the header writers and parsers of translation files one by one, then TranslationReader
 * on whole files. The parser tests are tables whose output variables are filled beforehand, so
 * they also show what a failed parse does to them. For the reader, ReaderRun writes the content to
 * a temporary file and turns each item from Next() into a short string, so that a whole reading
 * can be compared as a list. Tests that look inside a group call reader().Next() themselves,
 * because Step() empties the group it has described. Line numbers count from 1 within the file,
 * which leaves 0 free to mean "none".
 */
#include "translation_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "disk.h"
#include "line_group.h"
#include "line_reader.h"
#include "memory_output.h"
#include "temp_dir.h"

namespace vox {
namespace {

using test::MemoryOutput;
using test::TempDir;

std::string Dashes(size_t n) { return std::string(n, '-'); }
// A group header of the writer's width that ends in `numbers`.
std::string Wide(const std::string& numbers) {
  // The 2 stands for the leading "[]": for "[5:1]" that gives 78 - 2 - 5 = 71 dashes. `numbers`
  // may have at most 76 characters, since a longer one would make the unsigned difference wrap
  // around to a huge count.
  return "[]" + Dashes(kGroupHeaderWidth - 2 - numbers.size()) + numbers;
}

TEST(WriteGroupHeader, SeventyEightCharactersAtEveryDigitCount) {
  // The dashes are what is left of 78 after "[]", the inner brackets, the colon and the digits.
  // For 65535:100, with eight digits, that is 78 - 2 - 3 - 8 = 65. The last row is the longest
  // pair that 64 bits allow, twenty digits each, and still leaves 33, so the padding cannot run
  // out.
  const struct {
    uint64_t first;
    uint64_t count;
    size_t dashes;
  } cases[] = {
      {2, 2, 71},
      {9, 99, 70},
      {10, 9, 70},
      {99, 10, 69},
      {100, 99, 68},
      {250, 12, 68},
      {65535, 100, 65},
      {0, 0, 71},
      {1, 100, 69},
      {99999, 1, 67},
      {70000, 5, 67},
      {123456, 10, 65},
      {4294967295u, 100, 60},
      {4294967296u, 1, 62},
      {UINT64_MAX, UINT64_MAX, 33},
  };
  for (const auto& c : cases) {
    MemoryOutput out;
    WriteGroupHeader(out, c.first, c.count);
    const std::string expected = "[]" + Dashes(c.dashes) + "[" + std::to_string(c.first) + ":" +
                                 std::to_string(c.count) + "]";
    EXPECT_EQ(out.Contents(), expected + "\r\n") << c.first << ":" << c.count;
    // Checks the table rather than the writer: a row whose dashes do not add up to the full width
    // fails here even if the writer produced the same line.
    EXPECT_EQ(expected.size(), kGroupHeaderWidth) << c.first << ":" << c.count;
  }
}

TEST(WriteGroupHeader, EndMarkerIsZeroZero) {
  MemoryOutput out;
  WriteGroupHeader(out, 0, 0);
  EXPECT_EQ(out.Contents(), "[]" + Dashes(71) + "[0:0]\r\n");
}

TEST(WriteGroupHeader, ConsoleLineEndIsLf) {
  // The line end belongs to the output and not to the writer: the same call that ends in "\r\n"
  // above ends in "\n" here.
  MemoryOutput out(LineEnd::kLf);
  WriteGroupHeader(out, 5, 1);
  EXPECT_EQ(out.Contents(), "[]" + Dashes(71) + "[5:1]\n");
}

TEST(WriteFileHeader, NameAndTag) {
  // Name and tag are written as given. Blanks and slashes in a name need no quoting, because the
  // brackets mark where it starts and stops.
  const struct {
    const char* name;
    const char* tag;
    const char* expected;
  } cases[] = {
      {"MAIN.PRG", "VOX(de)", "*==>  File  [MAIN.PRG]  && VOX(de)\r\n"},
      {"src/main.prg", "VOX(us)", "*==>  File  [src/main.prg]  && VOX(us)\r\n"},
      {"my file.prg", "VOX(fr)", "*==>  File  [my file.prg]  && VOX(fr)\r\n"},
  };
  for (const auto& c : cases) {
    MemoryOutput out;
    WriteFileHeader(out, c.name, c.tag);
    EXPECT_EQ(out.Contents(), c.expected);
  }
}

TEST(ParseFileHeader, Table) {
  // A header is accepted as optional blanks, "*", a run of "=" that may be empty, ">", optional
  // blanks, "File" in either case, optional blanks and "[". The name then runs to the first "]"
  // or, without one, to the end of the line. Whatever follows the "]" is ignored, so a lost or
  // damaged tag does not cost the header.
  const struct {
    const char* line;
    bool ok;
    // Empty for both outcomes: "[]" is a valid header with an empty name, so only the return value
    // tells a failure.
    const char* name;
  } cases[] = {
      {"*==>  File  [MAIN.PRG]  && VOX(de)", true, "MAIN.PRG"},
      {"   *==>  File  [A.PRG]  && VOX(de)", true, "A.PRG"},  // leading blanks
      {"*=>file[a.prg]", true, "a.prg"},                      // one "=", no blanks, lower case
      {"*>FiLe [x]", true, "x"},                              // no "=" at all
      {"*=======>   FILE   [B.PRG]", true, "B.PRG"},
      {"*==>  File  [MAIN.PRG]", true, "MAIN.PRG"},  // tag deleted by a translator
      {"*==>  File  [MAIN.PRG", true, "MAIN.PRG"},   // no closing "]": the rest
      {"*==>  File  []  && VOX(de)", true, ""},
      {"*==>  File  [my file.prg] x] y", true, "my file.prg"},
      {"*==>  File  [SRC\\MAIN.PRG]", true, "SRC\\MAIN.PRG"},
      {"* ==> File [A.PRG]", false, ""},  // blank between "*" and "="
      {"*== File [A.PRG]", false, ""},    // no ">"
      {"*==> File A.PRG]", false, ""},    // no "["
      {"*==> Fil [A.PRG]", false, ""},
      {"*==> Files [A.PRG]", false, ""},
      {"*==> F1LE [A.PRG]", false, ""},
      {"==> File [A.PRG]", false, ""},
      {"x*==> File [A.PRG]", false, ""},
      {"*==>", false, ""},
      {"*==> File", false, ""},
      {"", false, ""},
      {"   ", false, ""},
  };
  for (const auto& c : cases) {
    // Filled beforehand to show that a failed parse empties the name: the rows with ok false
    // expect "" and not this text.
    std::string name = "left over";
    EXPECT_EQ(ParseFileHeader(c.line, &name), c.ok) << c.line;
    EXPECT_EQ(name, c.name) << c.line;
  }
}

TEST(ParseGroupHeader, Table) {
  // A header is accepted as optional blanks, "[]", dashes or none, "[", digits, ":", digits and
  // "]", with free text after that. Blanks, signs or a second colon between the inner brackets
  // reject it. In the full-width rows the last sixteen of the 78 bytes start at offset 62, so an
  // "x" put at 61 or at 63 lies on either side of that boundary, while 2 is the first dash and 30
  // is well inside the run.
  const struct {
    std::string line;
    bool ok;
    // A number above 4294967295 does not make the line fail; it comes back as kNumberTooLarge and
    // the caller has to refuse it. Leading zeros do not count towards the size, so a long run of
    // them before a 5 still reads as 5. 18446744073709551616 is 2 to the 64th and would wrap to 0
    // in plain 64-bit arithmetic, hiding the overflow.
    uint64_t first;
    uint64_t count;
  } cases[] = {
      {"[]" + Dashes(71) + "[2:2]", true, 2, 2},
      // Runs of dashes that end at every place of a block of sixteen or eight.
      {"[]" + Dashes(15) + "[3:4]", true, 3, 4},
      {"[]" + Dashes(16) + "[3:4]", true, 3, 4},
      {"[]" + Dashes(17) + "[3:4]", true, 3, 4},
      {"[]" + Dashes(24) + "[3:4]", true, 3, 4},
      {"[]" + Dashes(31) + "[3:4]", true, 3, 4},
      {"[]" + Dashes(32) + "[3:4]", true, 3, 4},
      {"[]" + Dashes(3) + "[5:1]" + Dashes(30), true, 5, 1},
      {"[]" + Dashes(16) + "x" + Dashes(15) + "[3:4]", false, 0, 0},
      {"[]" + Dashes(7) + " " + Dashes(30) + "[3:4]", false, 0, 0},
      {"[]" + Dashes(40) + "-[3:4" + Dashes(20), false, 0, 0},
      {"[]" + Dashes(48), false, 0, 0},
      {"[]" + Dashes(15), false, 0, 0},
      {"[]" + Dashes(16), false, 0, 0},
      {"[]" + Dashes(17), false, 0, 0},
      {"[]" + Dashes(13) + "[", false, 0, 0},
      {"[]" + Dashes(14) + "[3:4]", true, 3, 4},
      {"[]" + Dashes(18) + "[3:4]", true, 3, 4},
      {"[]" + Dashes(10) + "x" + Dashes(10) + "[3:4]", false, 0, 0},
      {"[]" + Dashes(20) + "x[3:4]", false, 0, 0},
      // Leading blanks: the last sixteen bytes may reach back before the dashes.
      {"          []---[00:0]     g", true, 0, 0},
      {"  []" + Dashes(9) + "[12:3]", true, 12, 3},
      {" []" + Dashes(13) + "[3:4]", true, 3, 4},
      {"    []" + Dashes(14) + "[3:4]", true, 3, 4},
      {"   []" + Dashes(12), false, 0, 0},
      {"  []" + Dashes(10) + "x[3:4]", false, 0, 0},
      {"[][007:03]", true, 7, 3},  // no dashes, leading zeros
      {"  []--[5:1]", true, 5, 1},
      {"[]--[:]", true, 0, 0},  // empty numbers read as 0
      {"[]--[12:]", true, 12, 0},
      {"[]--[5:1] any text", true, 5, 1},
      {"[]--[5:1]]", true, 5, 1},
      {"[]--[0000000000000000000000000005:1]", true, 5, 1},
      {"[]--[70000:3]", true, 70000, 3},
      {"[]--[4294967295:100]", true, 4294967295u, 100},
      {"[]--[4294967296:1]", true, kNumberTooLarge, 1},
      {"[]--[1:4294967296]", true, 1, kNumberTooLarge},
      {"[]--[99999999999999999999999999:1]", true, kNumberTooLarge, 1},
      // Past ten digits: leading zeros, and numbers that would wrap around.
      {"[]--[00000000004294967295:00000000100]", true, 4294967295u, 100},
      {"[]--[09999999999:1]", true, kNumberTooLarge, 1},
      {"[]--[9999999999:1]", true, kNumberTooLarge, 1},
      {"[]--[18446744073709551616:1]", true, kNumberTooLarge, 1},
      {"[]--[1:36893488147419103232]", true, 1, kNumberTooLarge},
      {"[]-- [5:1]", false, 0, 0},  // blank before the second "["
      {"[ ]--[5:1]", false, 0, 0},
      {"[]--[5;1]", false, 0, 0},
      {"[]--[5:1", false, 0, 0},
      // The writer's width, read in one go where the numbers have up to
      // eight digits; any other line of that width as every line is.
      {Wide("[5:1]"), true, 5, 1},
      {Wide("[12345678:100]"), true, 12345678, 100},
      {Wide("[99999999:99999]"), true, 99999999, 99999},
      {Wide("[00000001:02]"), true, 1, 2},
      {Wide("[123456789:1]"), true, 123456789, 1},
      {Wide("[1:123456789]"), true, 1, 123456789},
      {Wide("[4294967296:1]"), true, kNumberTooLarge, 1},
      {Wide("[5:]"), true, 5, 0},
      {Wide("[:3]"), true, 0, 3},
      {Wide("[5:1]]"), true, 5, 1},
      {Wide("[5]:1]"), false, 0, 0},
      {Wide("[5:1:2]"), false, 0, 0},
      {Wide("[5;1]"), false, 0, 0},
      {Wide("[5:1x]"), false, 0, 0},
      {Wide("[[5:1]"), false, 0, 0},
      {Wide("-[5:1]").replace(30, 1, "x"), false, 0, 0},
      {Wide("[5:1]").replace(61, 1, "x"), false, 0, 0},
      {Wide("[5:1]").replace(63, 1, "x"), false, 0, 0},
      {Wide("[5:1]").replace(2, 1, "x"), false, 0, 0},
      {" []" + Dashes(70) + "[5:1]", true, 5, 1},
      {"[]" + Dashes(75) + "]", false, 0, 0},
      {"[]--[5 :1]", false, 0, 0},
      {"[]--[ 5:1]", false, 0, 0},
      {"[]--[-5:1]", false, 0, 0},
      {"[]--[5:1:2]", false, 0, 0},
      {"[]--", false, 0, 0},
      {"[]", false, 0, 0},
      {"[", false, 0, 0},
      {"x[]--[5:1]", false, 0, 0},
      {"", false, 0, 0},
  };
  for (const auto& c : cases) {
    // No row expects 77, so a changed value shows. Unlike ParseFileHeader, which empties its
    // output, a failed parse here must leave both numbers as they were.
    uint64_t first = 77;
    uint64_t count = 77;
    EXPECT_EQ(ParseGroupHeader(c.line, &first, &count), c.ok) << c.line;
    EXPECT_EQ(first, c.ok ? c.first : 77) << c.line;
    EXPECT_EQ(count, c.ok ? c.count : 77) << c.line;
  }
}

TEST(ParseGroupHeader, ReadsBackWhatTheWriterWrote) {
  // The pairs stay within 32 bits, because the writer prints a larger number in full while the
  // parser returns kNumberTooLarge for it.
  const uint64_t numbers[][2] = {{0, 0}, {1, 1}, {65535, 100}, {65536, 7}, {4294967295u, 1}};
  for (const auto& n : numbers) {
    MemoryOutput out;
    WriteGroupHeader(out, n[0], n[1]);
    std::string line = out.Contents();
    // The two characters cut off next are the "\r\n" of the default output. With an empty output,
    // size() - 2 would wrap around and ask for an enormous string.
    ASSERT_GE(line.size(), 2u);
    line.resize(line.size() - 2);
    uint64_t first = 0;
    uint64_t count = 0;
    ASSERT_TRUE(ParseGroupHeader(line, &first, &count)) << line;
    EXPECT_EQ(first, n[0]);
    EXPECT_EQ(count, n[1]);
  }
}

TEST(ParseFileHeader, ReadsBackWhatTheWriterWrote) {
  // "=>[x" repeats characters that the parser looks for ahead of the name and must still come back
  // whole. A name containing "]" could not make the round trip, since reading stops at the first
  // one.
  for (const char* name : {"MAIN.PRG", "dir/sub/x.prg", "a b", "=>[x"}) {
    MemoryOutput out;
    WriteFileHeader(out, name, "VOX(de)");
    std::string line = out.Contents();
    line.resize(line.size() - 2);
    std::string parsed;
    ASSERT_TRUE(ParseFileHeader(line, &parsed)) << line;
    EXPECT_EQ(parsed, name);
  }
}

// Runs a TranslationReader over `content` and describes every item it
// returns: "F name", "G first/count{text|text}", "R line" for a rejected
// header, and last "E" (with the number of a too-long line). Groups are
// emptied after each item, as a caller writing them out would.
class ReaderRun {
 public:
  // The reader works on the line reader and that one on the descriptor, so the three are set up in
  // this order. If the file cannot be opened, fd_ is -1 and the destructor has nothing to close.
  explicit ReaderRun(const std::string& content, const TranslationText* text = nullptr) {
    dir_.Write("t.vox", content);
    if (RealDisk().OpenRead(dir_ / "t.vox", &fd_) != 0) fd_ = -1;
    lines_ = std::make_unique<LineReader>(RealDisk(), fd_);
    reader_ = std::make_unique<TranslationReader>(*lines_, TranslationStart{}, text);
  }
  // This body runs before the members are destroyed, so the descriptor is closed while dir_,
  // declared first and therefore destroyed last, still exists.
  ~ReaderRun() {
    if (fd_ >= 0) RealDisk().Close(fd_);
  }

  TranslationReader& reader() { return *reader_; }
  LineGroup& group() { return reader_->group().lines; }

  std::string Step() {
    switch (reader_->Next()) {
      case TranslationReader::Item::kFileHeader:
        return "F " + reader_->file_name();
      case TranslationReader::Item::kGroup: {
        const TranslationGroup& g = reader_->group();
        std::string s = "G " + std::to_string(g.first) + "/" + std::to_string(g.count) + "{";
        for (uint32_t i = 0; i < g.lines.count(); ++i) {
          if (i > 0) s += "|";
          s += g.lines.entry(i).text;
          // The lines keep their own record of where the group starts, and it has to agree with
          // the number from the header. A group without lines skips this check.
          EXPECT_EQ(g.lines.first_line(), g.first);
        }
        // Has to come after the loop: g refers to the reader's own group, so its texts are gone
        // from here on. What the description needs is already copied into s.
        group().Clear();
        return s + "}";
      }
      case TranslationReader::Item::kRejectedHeader:
        return "R " + std::to_string(reader_->rejected().line);
      case TranslationReader::Item::kEnd:
        // An ordinary end of file leaves too_long_line() at 0. A reading that stopped at an
        // over-long line gives that line's number, as in "E long 4".
        return reader_->too_long_line() == 0 ? "E"
                                             : "E long " + std::to_string(reader_->too_long_line());
    }
    return "?";
  }

  std::vector<std::string> All() {
    std::vector<std::string> trace;
    // The limit turns a reader that never reports its end into a failed test instead of an endless
    // loop.
    for (int guard = 0; guard < 1000; ++guard) {
      trace.push_back(Step());
      // The descriptions of the other items begin with F, G, R or "?", so the first letter finds
      // both "E" and "E long 4".
      if (trace.back()[0] == 'E') break;
    }
    // Asking again after the end must be harmless and give the same answer, including the number
    // of a too-long line.
    EXPECT_EQ(Step(), trace.back()) << "the end repeats";
    return trace;
  }

 private:
  TempDir dir_;
  Fd fd_ = -1;
  // Declared before reader_, which was built on *lines_: members are destroyed in reverse order,
  // so the reader goes first.
  std::unique_ptr<LineReader> lines_;
  std::unique_ptr<TranslationReader> reader_;
};

// The last line gets an `end` as well. A file whose last line has none is covered by
// LastLineWithoutLineEnd.
std::string Join(const std::vector<std::string>& lines, std::string_view end) {
  std::string s;
  for (const std::string& line : lines) {
    s += line;
    s += end;
  }
  return s;
}

// Objects at namespace scope are initialized in the order of their definitions within a source
// file, so this string and the long lines below must stay above kReaderCases, which copies them.
const std::string kEndMarker = "[]" + Dashes(71) + "[0:0]";
std::string Header(int first, int count) {
  // Four dashes instead of the writer's full width, which the reader accepts too. The count says
  // how many line numbers the group covers, not how many lines follow the header: 10:5 covers 10
  // to 14 and may be followed by a single line.
  return "[]----[" + std::to_string(first) + ":" + std::to_string(count) + "]";
}

struct ReaderCase {
  // Becomes part of the test's name, so it has to be unique and made of letters and digits.
  const char* name;
  // Without line ends, which Join adds in either form. A line's place in this list, counted from
  // 1, is the number that "R" and "E long" show.
  std::vector<std::string> lines;
  std::vector<std::string> trace;
};

// The two sides of the length limit: 210 characters are too many, while kLine209, with 199 letters
// and a ten-character ending, is still accepted.
const std::string kLong210(210, 'x');
const std::string kLine209 = std::string(199, 'y') + "  && VOX()";

// A section runs from one file header to the next, and within it a group must start after the last
// line the previous one covers: after 10:5, a group at 14 is rejected and one at 15 accepted. The
// count must be 1 to 100, and the first number neither 0 nor beyond 32 bits. A rejected header
// gives one "R" and voids the rest of its section; the end marker voids it without an "R". Blank
// lines are dropped. A too-long line ends the whole reading, but the group gathered before it is
// still returned.
const ReaderCase kReaderCases[] = {
    {"EmptyFile", {}, {"E"}},
    {"NothingBeforeTheFirstFileHeaderCounts",
     {"junk", Header(1, 1), "? 'a'  && VOX(us)", "*==>  File  [A.PRG]  && VOX(de)", Header(2, 1),
      "b  && VOX(de)"},
     {"F A.PRG", "G 2/1{b  && VOX(de)}", "E"}},
    {"BlankLinesNeitherEndNorJoinAGroup",
     {"*==> File [A.PRG]", "", Header(2, 2), "a", "", "   ", "b", "  "},
     {"F A.PRG", "G 2/2{a|b}", "E"}},
    {"RejectedHeaderVoidsTheRestOfTheSection",
     {"*==> File [A.PRG]", Header(10, 1), "ten", Header(20, 1), "twenty", Header(15, 1), "fifteen",
      Header(30, 1), "thirty", "*==> File [B.PRG]", Header(5, 1), "five"},
     {"F A.PRG", "G 10/1{ten}", "G 20/1{twenty}", "R 6", "F B.PRG", "G 5/1{five}", "E"}},
    {"CountZeroRejected",
     {"*==> File [A.PRG]", Header(3, 0), "x", Header(9, 1), "y"},
     {"F A.PRG", "R 2", "E"}},
    {"CountHundredOneRejected",
     {"*==> File [A.PRG]", Header(3, 101), "x", Header(900, 1), "y"},
     {"F A.PRG", "R 2", "E"}},
    {"EmptyFirstNumberRejected", {"*==> File [A.PRG]", "[]--[:1]", "x"}, {"F A.PRG", "R 2", "E"}},
    {"NumberBeyondThirtyTwoBitsRejected",
     {"*==> File [A.PRG]", "[]--[4294967296:1]", "x", "*==> File [B.PRG]", "[]--[4294967295:1]",
      "y"},
     {"F A.PRG", "R 2", "F B.PRG", "G 4294967295/1{y}", "E"}},
    {"EndMarkerAlwaysRejected",
     {"*==> File [A.PRG]", Header(2, 1), "a", kEndMarker, "VOXrep: line too long in file A.PRG (5)",
      "VOXrep: file scanning aborted!", Header(50, 1), "z"},
     {"F A.PRG", "G 2/1{a}", "E"}},
    {"EndMarkerAsFirstHeader",
     {"*==> File [A.PRG]", "stray", kEndMarker, Header(7, 1), "a"},
     {"F A.PRG", "E"}},
    {"OverlapRejected",
     {"*==> File [A.PRG]", Header(10, 5), "a", Header(14, 1), "b", Header(40, 1), "c"},
     {"F A.PRG", "G 10/5{a}", "R 4", "E"}},
    {"AdjacentGroupAccepted",
     {"*==> File [A.PRG]", Header(10, 5), "a", Header(15, 1), "b"},
     {"F A.PRG", "G 10/5{a}", "G 15/1{b}", "E"}},
    {"OverlapIsPerSection",
     {"*==> File [A.PRG]", Header(10, 5), "a", "*==> File [B.PRG]", Header(1, 1), "b"},
     {"F A.PRG", "G 10/5{a}", "F B.PRG", "G 1/1{b}", "E"}},
    {"GroupLinesBeforeTheFirstHeaderBelongToNoGroup",
     {"*==> File [A.PRG]", "VOXrep: line too long in file A.PRG (0)", "stray  && VOX(us)",
      Header(3, 1), "x"},
     {"F A.PRG", "G 3/1{x}", "E"}},
    {"EmptyGroups",
     {"*==> File [A.PRG]", Header(3, 1), Header(5, 1), "x", Header(8, 2), "", "*==> File [B]"},
     {"F A.PRG", "G 3/1{}", "G 5/1{x}", "G 8/2{}", "F B", "E"}},
    {"FileHeaderEndsGroupAndSection",
     {"*==> File [A.PRG]", Header(1, 1), "a", "*==> File [B.PRG]", Header(2, 1), "b"},
     {"F A.PRG", "G 1/1{a}", "F B.PRG", "G 2/1{b}", "E"}},
    {"SectionWithoutGroups",
     {"*==> File [A.PRG]", "*==> File [B.PRG]"},
     {"F A.PRG", "F B.PRG", "E"}},
    {"HeaderLookalikeIsAGroupLine",
     {"*==> File [A.PRG]", Header(1, 2), "[]-- [5:1]", "* ==> File [B]"},
     {"F A.PRG", "G 1/2{[]-- [5:1]|* ==> File [B]}", "E"}},
    {"TooLongLineEndsTheReading",
     {"*==> File [A.PRG]", Header(1, 2), kLine209, kLong210, "a", "*==> File [B.PRG]"},
     {"F A.PRG", "G 1/2{" + kLine209 + "}", "E long 4"}},
    {"TooLongLineBeforeAnyFileHeader", {"junk", "", kLong210, "*==> File [A.PRG]"}, {"E long 3"}},
    {"TooLongLastLine", {"*==> File [A.PRG]", kLong210}, {"F A.PRG", "E long 2"}},
};

// The bool chooses the line end: true for "\n", false for "\r\n".
class TranslationReaderRules : public ::testing::TestWithParam<std::tuple<ReaderCase, bool>> {};

TEST_P(TranslationReaderRules, Trace) {
  const auto& [c, lf] = GetParam();
  // The expected trace is the same for both line ends, so a "\r" left in a text or a line counted
  // twice fails one of the two runs.
  ReaderRun run(Join(c.lines, lf ? "\n" : "\r\n"));
  EXPECT_EQ(run.All(), c.trace);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TranslationReaderRules,
    ::testing::Combine(::testing::ValuesIn(kReaderCases), ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<ReaderCase, bool>>& param_info) {
      // The suffix keeps the two runs of a case apart, as in EmptyFileLf and EmptyFileCrLf; gtest
      // requires distinct names.
      return std::string(std::get<0>(param_info.param).name) +
             (std::get<1>(param_info.param) ? "Lf" : "CrLf");
    });

TEST(TranslationReader, LastLineWithoutLineEnd) {
  ReaderRun run("*==> File [A.PRG]\r\n" + Header(4, 1) + "\r\nlast");
  EXPECT_EQ(run.All(), (std::vector<std::string>{"F A.PRG", "G 4/1{last}", "E"}));
}

TEST(TranslationReader, GroupLinesAreTakenApart) {
  // Code keeps its leading blanks but loses those before "&&", and the tag starts after "&& ". The
  // first line thus splits into "  ? 'Hallo'" and "VOX(de)".
  ReaderRun run("*==> File [A.PRG]\r\n" + Header(4, 2) +
                "\r\n  ? 'Hallo'  && VOX(de)\r\n? 'Hello'  && VOX(us)\r\n");
  EXPECT_EQ(run.Step(), "F A.PRG");
  ASSERT_EQ(run.reader().Next(), TranslationReader::Item::kGroup);
  ASSERT_EQ(run.group().count(), 2u);
  EXPECT_EQ(run.group().entry(0).code, "  ? 'Hallo'");
  EXPECT_EQ(run.group().entry(0).tag, "VOX(de)");
  EXPECT_FALSE(run.group().entry(0).commented);
  EXPECT_EQ(run.group().entry(1).code, "? 'Hello'");
  EXPECT_EQ(run.group().entry(1).tag, "VOX(us)");
}

// Group lines whose endings are near the usual "&& VOX(cc)": each is taken
// apart as MakeLineEntry takes it apart on its own.
TEST(TranslationReader, GroupLinesTakenApartAsOnTheirOwn) {
  // All of these also go into one group, so there may be at most a hundred, and none may be blank
  // or parse as a header: the reader would not return such a line as an entry, and the count check
  // below would fail.
  const std::string lines[] = {
      "? 'a'  && VOX(de)",
      "? 'a'  && VOX(&&)",
      "? 'a'  && VOX(d&)",
      "? 'a'  && VOX(&e)",
      "? 'a'  &&&VOX(de)",
      "? 'a'  &&&& VOX(de)",
      "? 'a'  && VOX(de)&",
      "? 'a'  && VOX(de) ",
      "? 'a'  && vox(DE)",
      "? 'a' && VOX(de)  && VOX(us)",
      "&& VOX(de)",
      "*  ? 'a'  && VOX(de)",
      "&& ? 'a'  && VOX(de)",
      "? 'a' & VOX(de)",
      "? 'a'  && VOX()",
      "? 'a'  && VOX(deu)",
      "? 'a' && x && VOX(de)",
      "? 'a'",
      "&",
      "&&",
      // The usual ending, and lines that differ from it in one place.
      "? 'a' && VOX(de)",
      "? 'a'&& VOX(de)",
      "? 'a'   && VOX(de)",
      "    && VOX(de)",
      "   *  ? 'a'  && VOX(de)",
      "   &&  ? 'a'  && VOX(de)",
      "? 'a'  && VOX(dE)",
      "? 'a'  && VOX(De)",
      "? 'a'  && VOX(d))",
      "? 'a'  && VOX()e)",
      "? 'a'  &&xVOX(de)",
      "? 'a'  && VOY(de)",
      "? 'a'  && VOX[de)",
      "? 'a'  && VOX(de]",
      "? 'a'  && VOX(d\x84)",
      "  [ 'a' ]  && VOX(de)",
      "   ? '" + std::string(150, 'x') + "'  && VOX(de)",
      "   ? '" + std::string(111, 'x') + "'  && VOX(de)",
      "? '" + std::string(3, 'x') + "'  && VOX(de)",
      // Nine characters without "&": the usual ending less its "&".
      "x VOX(de)",
  };
  // Each alone, and all of them in one group.
  std::string all = "*==> File [A.PRG]\r\n" + Header(4, 1) + "\r\n";
  for (const std::string& line : lines) all += line + "\r\n";
  ReaderRun group_run(all);
  EXPECT_EQ(group_run.Step(), "F A.PRG");
  ASSERT_EQ(group_run.reader().Next(), TranslationReader::Item::kGroup);
  ASSERT_EQ(group_run.group().count(), std::size(lines));
  // MakeLineEntry on the bare line supplies the expected values, so the table needs none of its
  // own. A line added above is checked without further work.
  for (uint32_t i = 0; i < std::size(lines); ++i) {
    const LineEntry& read = group_run.group().entry(i);
    LineEntry alone;
    MakeLineEntry(lines[i], &alone);
    EXPECT_EQ(read.text, alone.text) << lines[i];
    EXPECT_EQ(read.code, alone.code) << lines[i];
    EXPECT_EQ(read.tag, alone.tag) << lines[i];
    EXPECT_EQ(read.commented, alone.commented) << lines[i];
    EXPECT_EQ(read.hides_text, alone.hides_text) << lines[i];
  }
  // Here each line is both the first and the last of its group and also ends the file, so nothing
  // before or after it can influence the result.
  for (const std::string& line : lines) {
    ReaderRun run("*==> File [A.PRG]\r\n" + Header(4, 1) + "\r\n" + line + "\r\n");
    EXPECT_EQ(run.Step(), "F A.PRG");
    ASSERT_EQ(run.reader().Next(), TranslationReader::Item::kGroup) << line;
    ASSERT_EQ(run.group().count(), 1u) << line;
    const LineEntry& read = run.group().entry(0);
    LineEntry alone;
    MakeLineEntry(line, &alone);
    EXPECT_EQ(read.text, alone.text) << line;
    EXPECT_EQ(read.code, alone.code) << line;
    EXPECT_EQ(read.tag, alone.tag) << line;
    EXPECT_EQ(read.commented, alone.commented) << line;
    EXPECT_EQ(read.hides_text, alone.hides_text) << line;
  }
}

// In a file read as code page bytes, the first line of the section's
// language that holds a UTF-8 sequence is told, wherever in the line the
// sequence stands; bytes above 7Fh that begin none are no such line.
TEST(TranslationReader, FindsUtf8InALineReadAsBytes) {
  const struct {
    // A literal is split where a letter from A to F follows a hex escape, as after "\xC3" in one
    // row; otherwise the compiler would read that letter as another digit of the escape.
    std::string line;
    // Really whether the reader has to tell the line. It is also false for lines that do hold a
    // sequence but have no tag, or the tag of a language other than the "it" of the file header.
    // "IT" counts as the same language. Overlong forms such as C0 80 are not sequences.
    bool holds_utf8;
  } cases[] = {
      {"? 'caff\xC3\xA8'  && VOX(it)", true},
      {"\xC3\xA8  && VOX(it)", true},
      {"\xC3\xA8", false},  // no tag: not of the section's language
      {"? '" + std::string(11, 'a') + "\xC3\xA8'  && VOX(it)", true},
      {"? '" + std::string(12, 'a') + "\xC3\xA8'  && VOX(it)", true},
      {"? '" + std::string(40, 'a') + "\xE2\x82\xAC'  && VOX(it)", true},
      {"? '" + std::string(40, 'a') + "'  && VOX(it)\xC3\xA8", true},
      {"? 'perch\x82 citt\x85 \xBF\xB0'  && VOX(it)", false},
      {"? '\xC3"
       "A \xC0\x80 \xE0\x80\x80'  && VOX(it)",
       false},
      {"? 'caff\xC3\xA8'  && VOX(de)", false},
      {"? 'plain'  && VOX(it)", false},
      // Lines of every length class, the sequence in each part of them.
      {"? '" + std::string(14, 'a') + "\xC3\xA8'  && VOX(it)", true},
      {"? '" + std::string(20, 'a') + "\xC3\xA8" + std::string(20, 'a') + "'  && VOX(it)", true},
      {"? '" + std::string(14, 'a') + "\xC3\xA8" + std::string(30, 'a') + "'  && VOX(it)", true},
      {"? '" + std::string(30, 'a') + "\xC3\xA8" + std::string(14, 'a') + "'  && VOX(it)", true},
      {"? '\xC3\xA8" + std::string(100, 'a') + "'  && VOX(it)", true},
      {"? '" + std::string(60, 'a') + "\xC3\xA8" + std::string(60, 'a') + "'  && VOX(it)", true},
      {"? '" + std::string(100, 'a') + "\xC3\xA8'  && VOX(it)", true},
      {"? '" + std::string(20, 'a') + "\xBF\x80" + std::string(20, 'a') + "'  && VOX(it)", false},
      {"? '" + std::string(60, 'a') + "\xBF\x80" + std::string(60, 'a') + "'  && VOX(it)", false},
      {"? 'caff\xC3\xA8'  && VOX(IT)", true},
      {"? 'caff\xC3\xA8' && VOX(it)", true},
      {"*  ? 'caff\xC3\xA8'  && VOX(it)", true},
      {"? 'caff\xC3\xA8'  && VOX(id)", false},
      {"? 'caff\xC3\xA8'  && VOX(ti)", false},
  };
  // With the flag set, the text counts as code page bytes, the state in which the reader looks out
  // for UTF-8.
  const TranslationText as_bytes{nullptr, nullptr, true};
  for (const auto& c : cases) {
    ReaderRun run("*==>  File  [A.PRG]  && VOX(it)\r\n" + Header(4, 2) +
                      "\r\n? 'x'  && VOX(us)\r\n" + c.line + "\r\n",
                  &as_bytes);
    EXPECT_EQ(run.Step(), "F A.PRG");
    ASSERT_EQ(run.reader().Next(), TranslationReader::Item::kGroup) << c.line;
    // The line under test is the fourth of the file, after the file header, the group header and
    // the "us" line; 0 means that no such line was found.
    EXPECT_EQ(run.reader().utf8_line_read_as_bytes(), c.holds_utf8 ? 4u : 0u) << c.line;
  }
}

// The first group line without a tag, and the first whose language an
// earlier line has (the neutral one excepted), by their lines in the file:
// the group's lines start at line 3.
TEST(TranslationReader, FindsUntaggedAndRepeatedLines) {
  const struct {
    std::vector<std::string> lines;
    uint64_t untagged;
    // Case does not matter, so "DE" repeats "de", while "ed", "dd" and "deu" are languages of
    // their own. Lines without a tag do not repeat one another. Only the first repetition is
    // reported.
    uint64_t repeated;
  } cases[] = {
      {{"? 'a'  && VOX(de)", "? 'b'  && VOX(us)"}, 0, 0},
      {{"? 'a'  && VOX(de)", "? 'b'  && VOX(us)", "? 'c'  && VOX(de)"}, 0, 5},
      {{"? 'a'  && VOX(de)", "? 'b'  && VOX(de)", "? 'c'  && VOX(de)"}, 0, 4},
      {{"? 'a'  && VOX(de)", "? 'b'  && VOX(ed)", "? 'c'  && VOX(dd)"}, 0, 0},
      {{"? 'a'  && VOX(de)", "? 'b'  && VOX(us)", "? 'c'  && VOX(it)", "? 'd'  && VOX(fr)",
        "? 'e'  && VOX(es)", "? 'f'  && VOX(nl)", "? 'g'  && VOX(us)"},
       0,
       9},
      // Tags of other forms, before and after the usual ones.
      {{"? 'a'  && VOX(de)", "? 'b'  && VOX(DE)"}, 0, 4},
      {{"? 'a'  && VOX(DE)", "? 'b'  && VOX(de)"}, 0, 4},
      {{"? 'a'  && VOX(de)", "x  && VOX()", "? 'b'  && VOX(de)"}, 0, 5},
      {{"x  && VOX()", "y  && VOX()", "? 'b'  && VOX(de)"}, 0, 0},
      {{"? 'a'  && VOX(de)", "? 'b'  && VOX(deu)", "? 'c'  && VOX(deu)"}, 0, 5},
      {{"? 'a'  && VOX(de)", "*  ? 'b'  && VOX(de)"}, 0, 4},
      {{"*  ? 'a'  && VOX(de)", "? 'b'  && VOX(us)", "? 'b'  && VOX(de)"}, 0, 5},
      {{"? 'a' && VOX(de)", "? 'b'   && VOX(de)"}, 0, 4},
      // Lines without a tag.
      {{"? 'a'", "? 'b'  && VOX(de)", "? 'c'  && VOX(de)"}, 3, 5},
      {{"? 'a'  && VOX(de)", "? 'b'", "? 'c'"}, 4, 0},
  };
  for (const auto& c : cases) {
    std::string lines;
    for (const std::string& line : c.lines) lines += line + "\r\n";
    const std::string file = "*==> File [A.PRG]\r\n" + Header(4, 2) + "\r\n" + lines;
    // The second group has the same lines as the first, so a language remembered from the first
    // would wrongly be reported as repeated at the second one's opening lines.
    for (bool twice : {false, true}) {
      // Twice: a second group after the first, its state left from that one.
      const std::string content = twice ? file + Header(20, 2) + "\r\n" + lines : file;
      ReaderRun run(content);
      EXPECT_EQ(run.Step(), "F A.PRG");
      ASSERT_EQ(run.reader().Next(), TranslationReader::Item::kGroup) << c.lines[0];
      if (twice) {
        ASSERT_EQ(run.reader().Next(), TranslationReader::Item::kGroup) << c.lines[0];
        EXPECT_EQ(run.reader().group().first, 20u);
      }
      const uint64_t shift = twice ? c.lines.size() + 1 : 0;
      const TranslationGroup& g = run.reader().group();
      EXPECT_EQ(g.untagged_line, c.untagged == 0 ? 0 : c.untagged + shift) << c.lines[0];
      EXPECT_EQ(g.repeated_line, c.repeated == 0 ? 0 : c.repeated + shift) << c.lines[0];
      // Nothing cleared the group between the two Next() calls, so this also shows that Next()
      // starts a group without the lines of the previous one.
      ASSERT_EQ(g.lines.count(), c.lines.size());
      // The line numbers run parallel to the entries, one for each at the same index.
      for (uint32_t i = 0; i < g.lines.count(); ++i)
        EXPECT_EQ(g.line_numbers[i], 3 + shift + i) << c.lines[i];
    }
  }
}

// The header's count stays at 100 whatever `lines` is. The limit tested with this content concerns
// the lines that follow the header, not its count.
std::string GroupOfLines(int lines) {
  std::string s = "*==> File [A.PRG]\r\n" + Header(1, 100) + "\r\n";
  for (int i = 0; i < lines; ++i) s += "? " + std::to_string(i) + "  && VOX(us)\r\n";
  return s;
}

TEST(TranslationReader, HundredGroupLinesFit) {
  ReaderRun run(GroupOfLines(100));
  EXPECT_EQ(run.Step(), "F A.PRG");
  ASSERT_EQ(run.reader().Next(), TranslationReader::Item::kGroup);
  EXPECT_EQ(run.group().count(), 100u);
}

TEST(TranslationReader, HundredFirstGroupLineOverflows) {
  ReaderRun run(GroupOfLines(101));
  EXPECT_EQ(run.Step(), "F A.PRG");
  // Thrown while Next() is still gathering the lines, so the caller does not receive a group cut
  // off at a hundred.
  EXPECT_THROW(run.reader().Next(), GroupOverflow);
}

// The 150 lines would throw if they were gathered. SkipSection() therefore has to come after the
// file header is returned and before the next call to Next().
TEST(TranslationReader, SkippedSectionTakesNoLinesNotEvenTooMany) {
  ReaderRun run(GroupOfLines(150) + "*==> File [B.PRG]\r\n" + Header(2, 1) + "\r\nb\r\n");
  EXPECT_EQ(run.Step(), "F A.PRG");
  run.reader().SkipSection();
  EXPECT_EQ(run.Step(), "F B.PRG");
  EXPECT_EQ(run.Step(), "G 2/1{b}");
  EXPECT_EQ(run.Step(), "E");
}

// The end of a group shows only when the next header is read, so 2:1 has already been seen when
// the first group is returned. Skipping must discard that header too, and not just the ones still
// unread.
TEST(TranslationReader, SkipSectionAfterAGroupVoidsTheNextOne) {
  ReaderRun run("*==> File [A.PRG]\r\n" + Header(1, 1) + "\r\na\r\n" + Header(2, 1) + "\r\nb\r\n" +
                Header(3, 1) + "\r\nc\r\n*==> File [B.PRG]\r\n" + Header(1, 1) + "\r\nd\r\n");
  EXPECT_EQ(run.Step(), "F A.PRG");
  ASSERT_EQ(run.reader().Next(), TranslationReader::Item::kGroup);
  EXPECT_EQ(run.reader().group().first, 1u);
  run.reader().SkipSection();
  // The group already handed out is emptied as well, so the caller must be done with its lines
  // before skipping.
  EXPECT_TRUE(run.group().IsEmpty());
  EXPECT_EQ(run.Step(), "F B.PRG");
  EXPECT_EQ(run.Step(), "G 1/1{d}");
  EXPECT_EQ(run.Step(), "E");
}

// The opposite of the test above: here the header that ended the group is the next file header,
// and skipping must keep it, or the whole section of B.PRG would be lost.
TEST(TranslationReader, SkipSectionAtTheLastGroupStillGivesTheNextHeader) {
  ReaderRun run("*==> File [A.PRG]\r\n" + Header(1, 1) + "\r\na\r\n*==> File [B.PRG]\r\n" +
                Header(1, 1) + "\r\nb\r\n");
  EXPECT_EQ(run.Step(), "F A.PRG");
  ASSERT_EQ(run.reader().Next(), TranslationReader::Item::kGroup);
  // Although the header of B.PRG has already ended this group, the name must remain that of the
  // group's own section until the new header is returned.
  EXPECT_EQ(run.reader().file_name(), "A.PRG");
  run.reader().SkipSection();
  EXPECT_EQ(run.Step(), "F B.PRG");
  EXPECT_EQ(run.Step(), "G 1/1{b}");
}

}  // namespace
}  // namespace vox
