// The cleaner's writers: the one line a group yields, the handling of every
// source line, and the run over files that cannot be opened or read.
#include "write_clean.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "clean_listing.h"
#include "cleaner.h"
#include "file_fault_disk.h"
#include "line_group.h"
#include "line_reader.h"
#include "memory_file.h"
#include "memory_output.h"
#include "temp_dir.h"

namespace vox {
namespace {

using test::FileFaultDisk;
using test::MemoryFile;
using test::MemoryOutput;
using test::TempDir;

// Makes an entry from its parts without parsing a line, so a case can set code, tag and commented
// flag independently. The code is given as it stands once a comment marker has been blanked, e.g.
// "  ? 'Hallo'" for a line read as "* ? 'Hallo'".
LineEntry Entry(std::string code, std::string tag, bool commented = false) {
  LineEntry e;
  // The text is what was read; never what is written.
  e.Assign(code + "  && " + tag, code, tag, commented);
  return e;
}

// One call of WriteClean. The expected text is compared byte for byte, so it carries the CR LF
// that a MemoryOutput made without arguments puts after each line.
struct WriteCleanCase {
  const char* name;
  std::vector<LineEntry> entries;
  const char* tag;
  const char* expected;
};

// The first entry whose tag equals the requested one wins; if none does, the first entry is taken.
// For VOX(de), the entries "? 1" (us), " ? 2" (de) and " ? 3" (de) give " ? 2". The comparison is
// exact, so VOX(DE) does not find an entry tagged VOX(de) and falls back to "a". Empty code still
// yields a line, a bare line end, whereas an empty group yields nothing at all.
TEST(WriteClean, WritesTheCodeOfTheLanguageElseOfTheFirstLine) {
  const std::vector<LineEntry> three = {Entry("? 'Hello'", "VOX(us)"),
                                        Entry("  ? 'Hallo'", "VOX(de)", true),
                                        Entry("  ? 'Salut'", "VOX(fr)", true)};
  const WriteCleanCase cases[] = {
      {"empty group", {}, "VOX(de)", ""},
      {"second line", three, "VOX(de)", "  ? 'Hallo'\r\n"},
      {"last line", three, "VOX(fr)", "  ? 'Salut'\r\n"},
      {"no line of the language", three, "VOX(it)", "? 'Hello'\r\n"},
      {"first of two with the tag",
       {Entry("? 1", "VOX(us)"), Entry(" ? 2", "VOX(de)", true), Entry(" ? 3", "VOX(de)", true)},
       "VOX(de)",
       " ? 2\r\n"},
      {"blanks kept as they are", {Entry("   ? 'x' ", "VOX(us)")}, "VOX(us)", "   ? 'x' \r\n"},
      {"empty code", {Entry("x", "VOX(us)"), Entry("", "VOX(de)", true)}, "VOX(de)", "\r\n"},
      {"tag compared exactly", {Entry("a", "VOX(us)"), Entry("b", "VOX(de)")}, "VOX(DE)", "a\r\n"},
  };
  for (const WriteCleanCase& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryOutput out;
    LineGroup group;
    // Numbering starts at 7 rather than 0 or 1, so that the later check of first_line() cannot
    // pass on a default value or an index.
    for (size_t i = 0; i < c.entries.size(); ++i) group.Add(c.entries[i], 7 + i);
    WriteClean(group, out, c.tag);
    EXPECT_EQ(out.Contents(), c.expected);
    EXPECT_TRUE(group.IsEmpty());
    // Emptying the group leaves its first line number readable. The empty case is skipped because
    // no Add has given that group a number.
    if (!c.entries.empty()) {
      EXPECT_EQ(group.first_line(), 7u);
    }
    // An emptied group writes nothing more.
    WriteClean(group, out, c.tag);
    EXPECT_EQ(out.Contents(), c.expected);
  }
}

// One listing from source lines to output lines, both without line ends. The number of source
// lines is also the value expected from listing.lines().
struct ListingCase {
  const char* name;
  std::vector<std::string> lines;
  const char* tag;
  std::vector<std::string> expected;
};

// Puts LF after every line, the last one included. It builds both the input file and the expected
// output, so the two agree on how a text ends, and no lines give an empty text.
std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  return all;
}

// Lists `lines`, as the lines of an LF file, through `listing`.
void ListLines(CleanListing& listing, const std::vector<std::string>& lines) {
  // Declared before the reader, which works on its descriptor, and so destroyed after it.
  MemoryFile file(Joined(lines));
  LineReader reader(RealDisk(), file.fd());
  listing.List(reader);
}

// A group opens with an active tagged line and takes in the commented tagged lines that follow, as
// long as each brings a tag the group does not have yet. Any other line ends it, and the group
// then yields a single line. A tagged line outside a group only loses its annotation and keeps its
// marker: "* ? 'Servus'  && VOX(de)", whose tag repeats, comes out as "* ? 'Servus'".
TEST(CleanListing, HandlesEachLineByItsAnnotationAndMarker) {
  const std::vector<std::string> example = {"? 'plain'", "? 'Hello'  && VOX(us)",
                                            "* ? 'Hallo'  && VOX(de)", "* ? 'Bonjour'  && VOX(fr)",
                                            "x := 1  && VOX()"};
  // Blanks are treated differently in the two kinds of line. Code in a group gives up two blanks
  // before the annotation, so "? 'a'   && VOX(de)" leaves "? 'a' ", while a cut line such as "y :=
  // 2    && VOX()" loses them all. Trimming stops at a tab. A marker in a group is replaced by as
  // many blanks as it has characters, so "&& ? 'Hallo'" becomes "   ? 'Hallo'" and the code stays
  // in its column.
  const ListingCase cases[] = {
      {"example, de", example, "VOX(de)", {"? 'plain'", "  ? 'Hallo'", "x := 1"}},
      {"example, it", example, "VOX(it)", {"? 'plain'", "? 'Hello'", "x := 1"}},
      {"example, fr", example, "VOX(fr)", {"? 'plain'", "  ? 'Bonjour'", "x := 1"}},
      {"all lines commented",
       {"* ? 'Hello'  && VOX(us)", "* ? 'Hallo'  && VOX(de)"},
       "VOX(de)",
       {"* ? 'Hello'", "* ? 'Hallo'"}},
      {"two active lines in a row",
       {"? 'Hello'  && VOX(us)", "? 'Hallo'  && VOX(de)"},
       "VOX(fr)",
       {"? 'Hello'", "? 'Hallo'"}},
      {"two active lines, one of the language",
       {"? 'Hello'  && VOX(us)", "? 'Hallo'  && VOX(de)"},
       "VOX(us)",
       {"? 'Hello'", "? 'Hallo'"}},
      {"repeated tag ends the group",
       {"? 'Hello'  && VOX(us)", "* ? 'Hallo'  && VOX(de)", "* ? 'Servus'  && VOX(de)"},
       "VOX(de)",
       {"  ? 'Hallo'", "* ? 'Servus'"}},
      {"repeated tag of the active line",
       {"? 'Hello'  && VOX(us)", "* ? 'Hi'  && VOX(us)"},
       "VOX(us)",
       {"? 'Hello'", "* ? 'Hi'"}},
      {"plain line ends the group",
       {"? 'Hello'  && VOX(us)", "? 1", "* ? 'Hallo'  && VOX(de)"},
       "VOX(de)",
       {"? 'Hello'", "? 1", "* ? 'Hallo'"}},
      {"independent line ends the group",
       {"? 'Hello'  && VOX(us)", "x  && VOX()", "* ? 'Hallo'  && VOX(de)"},
       "VOX(de)",
       {"? 'Hello'", "x", "* ? 'Hallo'"}},
      {"commented line before the active one",
       {"* ? 'Hallo'  && VOX(de)", "? 'Hello'  && VOX(us)"},
       "VOX(de)",
       {"* ? 'Hallo'", "? 'Hello'"}},
      {"active line of the language first",
       {"? 'Hallo'  && VOX(de)", "* ? 'Hello'  && VOX(us)"},
       "VOX(de)",
       {"? 'Hallo'"}},
      {"tags in any case",
       {"? 'Hello'  && vox(US)", "* ? 'Hallo'  &&VOX(De)"},
       "VOX(de)",
       {"  ? 'Hallo'"}},
      {"&& as comment marker",
       {"? 'Hello'  && VOX(us)", "&& ? 'Hallo'  && VOX(de)"},
       "VOX(de)",
       {"   ? 'Hallo'"}},
      {"group code keeps a third blank", {"? 'a'   && VOX(de)"}, "VOX(de)", {"? 'a' "}},
      {"cut lines lose all trailing blanks",
       {"* x   && VOX(de)", "y := 2    && VOX()", "z&&VOX()"},
       "VOX(de)",
       {"* x", "y := 2", "z"}},
      {"commented independent line keeps its marker", {"* note  && VOX()"}, "VOX(us)", {"* note"}},
      {"a later && leaves the line as read",
       {"y  && VOX() && z", "* w && VOX(de)  &&", "? 'a'  && VOX(us)", "* ? 'b' && VOX(us) && c"},
       "VOX(us)",
       {"y  && VOX() && z", "* w && VOX(de)  &&", "? 'a'", "* ? 'b' && VOX(us) && c"}},
      {"stray line with && as its marker",
       {"? 'a'  && VOX(us)", "* ? 'b'  && VOX(de)", "&& ? 'c' \t  && VOX(de)"},
       "VOX(us)",
       {"? 'a'", "&& ? 'c' \t"}},
      {"only blanks before the annotation",
       {"    && VOX()", "   && VOX()", " && VOX()", "&& VOX()", "*   && VOX(de)", "*&& VOX()",
        "* && VOX()", "&&&& VOX()", "&&&&& VOX()", "&& && VOX()", "x&&&& VOX()", "x &&&& VOX()",
        "* &&&& VOX()"},
       "VOX(us)",
       {"    && VOX()", "   && VOX()", " && VOX()", "&& VOX()", "*", "*", "*", "&&", "&&&", "&&",
        "x&&", "x &&", "* &&"}},
      {"lines without annotation as read",
       {"* note  ", "? x  && remark", "&& VOX(de)", "", "   ", "\tx\x1a\x84\xe1"},
       "VOX(de)",
       {"* note  ", "? x  && remark", "&& VOX(de)", "", "   ", "\tx\x1a\x84\xe1"}},
      {"pending group written at the end",
       {"? 1", "? 'Hello'  && VOX(us)", "* ? 'Hallo'  && VOX(de)"},
       "VOX(de)",
       {"? 1", "  ? 'Hallo'"}},
  };
  for (const ListingCase& c : cases) {
    SCOPED_TRACE(c.name);
    // LF output, to match the line ends that Joined gives the expected lines.
    MemoryOutput out(LineEnd::kLf);
    LineGroup group;
    CleanListing listing(out, c.tag, group);
    ListLines(listing, c.lines);
    EXPECT_EQ(out.Contents(), Joined(c.expected));
    // Counts the lines read, not those written: "example, de" reads five lines and writes three.
    EXPECT_EQ(listing.lines(), c.lines.size());
    EXPECT_TRUE(group.IsEmpty());
  }
}

// An entry left in the group by the caller must neither be written nor be continued. Had it
// stayed, the commented VOX(de) line would have joined it and come out as "  ? 'Hallo'" instead of
// keeping its marker.
TEST(CleanListing, StartsWithAnEmptyGroup) {
  MemoryOutput out(LineEnd::kLf);
  LineGroup group;
  group.Add(Entry("left over", "VOX(us)"), 1);
  CleanListing listing(out, "VOX(de)", group);
  ListLines(listing, {"* ? 'Hallo'  && VOX(de)"});  // joins no group: a cut line
  EXPECT_EQ(out.Contents(), "* ? 'Hallo'\n");
}

// The limit is checked from both sides: the 100th line is still stored and can be chosen, and the
// 101st raises GroupOverflow instead of being dropped or starting a new group.
TEST(CleanListing, GroupHoldsAHundredLines) {
  for (const bool one_more : {false, true}) {
    SCOPED_TRACE(one_more);
    MemoryOutput out(LineEnd::kLf);
    LineGroup group;
    CleanListing listing(out, "VOX(l99)", group);
    std::vector<std::string> lines = {"? 'x'  && VOX(us)"};
    // Each line needs a tag of its own, since a repeated one would end the group before it is
    // full. The active line, these 98 and the one tagged l99 make 100.
    for (int i = 1; i <= 98; ++i) lines.push_back("* ? 'y'  && VOX(l" + std::to_string(i) + ")");
    lines.push_back("* ? 'last'  && VOX(l99)");  // the 100th line
    if (one_more) {
      lines.push_back("* ? 'more'  && VOX(zz)");
      EXPECT_THROW(ListLines(listing, lines), GroupOverflow);
    } else {
      EXPECT_NO_THROW(ListLines(listing, lines));
      EXPECT_EQ(out.Contents(), "  ? 'last'\n");
    }
  }
}

// The rows of stars are four longer than the name, to cover "* " before it and " *" after it: a
// name of 10 characters gets 14 stars.
std::string Banner(const std::string& full_name) {
  const std::string stars(full_name.size() + 4, '*');
  return stars + "\r\n* " + full_name + " *\r\n" + stars + "\r\n";
}

// A failure in B.PRG must not keep C.PRG from being listed, yet the run as a whole returns 1. The
// banner comes only once something could be read: a failed open or first read leaves no trace of
// B.PRG in the output. After a later failure, what was read is still written, including the group
// pending at that moment.
TEST(RunCleaner, FilesThatFailAreReportedAndTheOthersListed) {
  TempDir dir;
  // Exactly the first three lines of B.PRG. Its size is the offset at which the read fails in the
  // third case, so "? 2" is never seen there, but the group before it is complete.
  const std::string b_first = "? 1\r\n? 'Hello'  && VOX(us)\r\n* ? 'Hallo'  && VOX(de)\r\n";
  dir.Write("A.PRG", "? 'a'\r\n");
  dir.Write("B.PRG", b_first + "? 2\r\n");
  dir.Write("C.PRG", "? 'c'  && VOX(de)\r\n");
  const std::string a = Banner(dir / "A.PRG") + "? 'a'\r\n";
  const std::string c = Banner(dir / "C.PRG") + "? 'c'\r\n";
  const std::string b_message = "VOXclean: " + (dir / "B.PRG");

  const struct {
    const char* name;
    // A plain function pointer, so the lambdas cannot capture anything; the byte count is
    // therefore passed as an argument, even to plans that ignore it.
    void (*plan)(FileFaultDisk&, size_t);
    std::string out;
    std::string err;
  } cases[] = {
      {"cannot be opened", [](FileFaultDisk& d, size_t) { d.FailOpen("B.PRG", EACCES); }, a + c,
       b_message + ": Permission denied\n"},
      {"first read fails", [](FileFaultDisk& d, size_t) { d.FailReadAfter("B.PRG", 0); }, a + c,
       b_message + ": Input/output error\n"},
      {"read fails after three lines",
       [](FileFaultDisk& d, size_t bytes) { d.FailReadAfter("B.PRG", bytes); },
       a + Banner(dir / "B.PRG") + "? 1\r\n  ? 'Hallo'\r\n" + c,
       b_message + ": Input/output error\n"},
      {"close fails", [](FileFaultDisk& d, size_t) { d.FailClose("B.PRG"); },
       a + Banner(dir / "B.PRG") + "? 1\r\n  ? 'Hallo'\r\n? 2\r\n" + c,
       b_message + ": Input/output error\n"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    // A new disk for each row, so that neither a planned fault nor collected output carries over
    // to the next.
    FileFaultDisk disk;
    disk.stdout_is_terminal = false;
    row.plan(disk, b_first.size());
    EXPECT_EQ(RunCleaner(disk, {dir / "*.PRG", "VOX(de)"}), 1);
    EXPECT_EQ(disk.out, row.out);
    EXPECT_EQ(disk.err, row.err);
  }
}

}  // namespace
}  // namespace vox
