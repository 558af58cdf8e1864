#include "line_group.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

#include "memory_output.h"
#include "source_line.h"
#include "write_active.h"

namespace vox {
namespace {

LineEntry Entry(std::string_view line) {
  LineEntry e;
  MakeLineEntry(line, &e);
  return e;
}

// An entry with the given parts, as a translation's line may give them.
LineEntry MadeEntry(std::string_view text, std::string_view code, std::string_view tag,
                    bool commented) {
  LineEntry e;
  e.Assign(text, code, tag, commented);
  return e;
}

std::string WriteActive(const std::vector<std::string>& lines, std::string_view tag) {
  LineGroup group;
  for (size_t i = 0; i < lines.size(); ++i) group.Add(Entry(lines[i]), 10 + i);
  test::MemoryOutput out(LineEnd::kLf);
  const size_t longest = WriteActive(group, out, tag);
  EXPECT_TRUE(group.IsEmpty());
  EXPECT_EQ(group.first_line(), lines.empty() ? 0u : 10u);
  const std::string written = out.Contents();
  // It tells the length of the longest line it wrote, its line end not counted.
  size_t expected_longest = 0;
  for (size_t start = 0; start < written.size();) {
    const size_t end = written.find('\n', start);
    expected_longest = std::max(expected_longest, end - start);
    start = end + 1;
  }
  EXPECT_EQ(longest, expected_longest) << written;
  // The switcher's way, which also tells what it saw, writes the same.
  if (!lines.empty()) {
    LineGroup again;
    for (size_t i = 0; i < lines.size(); ++i) again.Add(Entry(lines[i]), 10 + i);
    const bool has_tag = again.FindTag(tag);
    test::MemoryOutput out2(LineEnd::kLf);
    ActiveFacts facts;
    EXPECT_EQ(WriteActive(again, out2, tag, &facts), longest) << written;
    EXPECT_EQ(out2.Contents(), written);
    EXPECT_TRUE(again.IsEmpty());
    EXPECT_FALSE(facts.hides_text);
    EXPECT_EQ(facts.has_tag, has_tag);
  }
  return written;
}

TEST(LineGroup, WriteActiveTable) {
  const struct {
    const char* name;
    std::vector<std::string> lines;
    const char* tag;
    const char* output;
  } cases[] = {
      {"shifted layout",
       {"? 'Hello'  && VOX(us)", "*? 'Hallo'  && VOX(de)"},
       "VOX(de)",
       "  ? 'Hallo'  && VOX(de)\n*? 'Hello'  && VOX(us)\n"},
      {"in-place layout",
       {"   ? 'Hello'  && VOX(us)", "*  ? 'Hallo'  && VOX(de)"},
       "VOX(de)",
       "   ? 'Hallo'  && VOX(de)\n*  ? 'Hello'  && VOX(us)\n"},
      {"missing language gets a copy of the first line",
       {"? 'Hello'  && VOX(us)"},
       "VOX(fr)",
       " ? 'Hello'  && VOX(fr)\n*? 'Hello'  && VOX(us)\n"},
      {"single entry of the wanted tag, in place",
       {"? 'Hello'  && VOX(us)"},
       "VOX(us)",
       "? 'Hello'  && VOX(us)\n"},
      {"single VOX() entry is active, no copy, shifted",
       {"? 'x'  && VOX()"},
       "VOX(de)",
       " ? 'x'  && VOX()\n"},
      {"single VOX() entry beginning with a blank",
       {" ? 'x'  && VOX()"},
       "VOX(de)",
       " ? 'x'  && VOX()\n"},
      {"VOX() line dropped from a group of several",
       {"? 'a'  && VOX(us)", "*? 'b'  && VOX()", "*? 'c'  && VOX(de)"},
       "VOX(de)",
       "  ? 'c'  && VOX(de)\n*? 'a'  && VOX(us)\n"},
      {"the first of two wanted entries is active",
       {"  ? 'a'  && VOX(us)", "*   ? 'b'  && VOX(de)", "*   ? 'c'  && VOX(de)"},
       "VOX(de)",
       "    ? 'b'  && VOX(de)\n* ? 'a'  && VOX(us)\n*   ? 'c'  && VOX(de)\n"},
      {"an entry without tag is commented and ends with the separator",
       {"? 'a'", "*? 'b'  && VOX(de)"},
       "VOX(de)",
       "  ? 'b'  && VOX(de)\n*? 'a'  && \n"},
      {"in place, empty code written without star",
       {" x  && VOX(us)", "*&& VOX(de)", "*&&VOX(fr)"},
       "VOX(us)",
       " x  && VOX(us)\n  && VOX(de)\n  && VOX(fr)\n"},
      {"the added copy keeps the group order after the active line",
       {" ? 'a'  && VOX(us)", "*  ? 'b'  && VOX(de)"},
       "VOX(fr)",
       " ? 'a'  && VOX(fr)\n*? 'a'  && VOX(us)\n*  ? 'b'  && VOX(de)\n"},
      // The "*" would overwrite a character that is not a blank: shifted instead.
      {"in place would destroy a character",
       {" ? 'Hi'  && VOX(us)", "? 'Ciao'  && VOX(it)"},
       "VOX(us)",
       "  ? 'Hi'  && VOX(us)\n*? 'Ciao'  && VOX(it)\n"},
      {"a second line of the language starting with code shifts",
       {"   ? 'a'  && VOX(us)", "*  ? 'b'  && VOX(de)", "? 'c'  && VOX(de)"},
       "VOX(de)",
       "    ? 'b'  && VOX(de)\n*   ? 'a'  && VOX(us)\n*? 'c'  && VOX(de)\n"},
      {"the active line starting with code does not shift",
       {"   ? 'a'  && VOX(us)", "? 'b'  && VOX(de)"},
       "VOX(de)",
       "? 'b'  && VOX(de)\n*  ? 'a'  && VOX(us)\n"},
      {"a VOX() line starting with code does not shift",
       {"   ? 'a'  && VOX(us)", "? 'n'  && VOX()", "*  ? 'b'  && VOX(de)"},
       "VOX(de)",
       "   ? 'b'  && VOX(de)\n*  ? 'a'  && VOX(us)\n"},
      {"a line before the active one starting with code shifts",
       {"   ? 'a'  && VOX(us)", "? 'f'  && VOX(fr)", "*  ? 'b'  && VOX(de)"},
       "VOX(de)",
       "    ? 'b'  && VOX(de)\n*   ? 'a'  && VOX(us)\n*? 'f'  && VOX(fr)\n"},
      {"switching back and forth is stable",
       {"   ? 'Hallo'  && VOX(de)", "*? 'Hello'  && VOX(us)"},
       "VOX(us)",
       " ? 'Hello'  && VOX(us)\n*  ? 'Hallo'  && VOX(de)\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(WriteActive(c.lines, c.tag), c.output) << c.name;
}

// A group written whole where the buffer is nearly full: it goes out after
// what the buffer held, in the right place, for every room left around it.
TEST(LineGroup, WriteActiveAtTheEndOfTheBuffer) {
  const std::vector<std::string> lines = {"   ? 'Hello'  && VOX(us)", "*  ? 'Hallo'  && VOX(de)",
                                          "*  ? 'Ciao'  && VOX(it)"};
  for (const LineEnd end : {LineEnd::kCrLf, LineEnd::kLf}) {
    const std::string eol(LineEndText(end));
    for (const char* tag : {"VOX(de)", "VOX(fr)"}) {
      const std::string expected =
          std::string(tag) == "VOX(de)"
              ? "   ? 'Hallo'  && VOX(de)" + eol + "*  ? 'Hello'  && VOX(us)" + eol +
                    "*  ? 'Ciao'  && VOX(it)" + eol
              : "   ? 'Hello'  && VOX(fr)" + eol + "*  ? 'Hello'  && VOX(us)" + eol +
                    "*  ? 'Hallo'  && VOX(de)" + eol + "*  ? 'Ciao'  && VOX(it)" + eol;
      for (size_t left = 0; left <= expected.size() + 2; ++left) {
        LineGroup group;
        for (size_t i = 0; i < lines.size(); ++i) group.Add(Entry(lines[i]), 1 + i);
        test::MemoryOutput out(end);
        const std::string fill(LineSink::kBufferSize - left, 'f');
        out.file().Write(fill);
        WriteActive(group, out.file(), tag);
        out.file().WriteLine("next");
        EXPECT_EQ(out.Contents(), fill + expected + "next" + eol)
            << tag << ", left " << left << ", eol " << eol.size();
      }
    }
  }
}

// Lines longer than any read (a translation's) and tags longer than any
// read are written whole by both ways of writing a group.
TEST(LineGroup, WriteActiveLongerThanAnyLineRead) {
  const std::string long_code = "   ? '" + std::string(230, 'a') + "'";
  const std::string long_tag = "VOX(" + std::string(30, 't') + ")";
  const struct {
    const char* name;
    std::vector<LineEntry> entries;
    std::string tag;
    std::string output;
  } cases[] = {
      {"a long active line",
       {MadeEntry(long_code, long_code, "VOX(us)", false), Entry("*  ? 'b'  && VOX(de)")},
       "VOX(us)",
       long_code + "  && VOX(us)\n*  ? 'b'  && VOX(de)\n"},
      {"a long commented line",
       {Entry("   ? 'a'  && VOX(us)"), MadeEntry(long_code, long_code, "VOX(de)", true)},
       "VOX(us)",
       "   ? 'a'  && VOX(us)\n*" + long_code.substr(1) + "  && VOX(de)\n"},
      {"a long tag",
       {Entry("   ? 'a'  && VOX(us)"), MadeEntry("x", "   ? 'c'", long_tag, true)},
       "VOX(us)",
       "   ? 'a'  && VOX(us)\n*  ? 'c'  && " + long_tag + "\n"},
  };
  for (const auto& c : cases) {
    for (const bool with_facts : {false, true}) {
      LineGroup group;
      for (const LineEntry& e : c.entries) group.Add(e, 1);
      test::MemoryOutput out(LineEnd::kLf);
      ActiveFacts facts;
      const size_t longest =
          with_facts ? WriteActive(group, out, c.tag, &facts) : WriteActive(group, out, c.tag);
      EXPECT_EQ(out.Contents(), c.output) << c.name << (with_facts ? ", with facts" : "");
      size_t widest = 0;
      for (size_t at = 0; at < c.output.size();) {
        const size_t end = c.output.find('\n', at);
        widest = std::max(widest, end - at);
        at = end + 1;
      }
      EXPECT_EQ(longest, widest) << c.name;
    }
  }
}

// No copy is added for a missing language when there is no first line to copy, so nothing is
// written and the longest length is 0.
TEST(LineGroup, EmptyGroup) {
  LineGroup group;
  EXPECT_TRUE(group.IsEmpty());
  EXPECT_FALSE(group.FindTag("VOX(us)"));
  EXPECT_FALSE(group.FindTag(""));
  EXPECT_EQ(WriteActive({}, "VOX(us)"), "");
}

// The lookup itself does not fold case. MakeLineEntry already turns "vox(DE)" into "VOX(de)", so
// callers must pass the tag in that form.
TEST(LineGroup, FindTagIsExact) {
  LineGroup group;
  group.Add(Entry("x  && VOX(us)"), 1);
  group.Add(Entry("*x  && VOX(de)"), 2);
  EXPECT_TRUE(group.FindTag("VOX(de)"));
  EXPECT_FALSE(group.FindTag("VOX(DE)"));
  EXPECT_FALSE(group.FindTag("VOX(fr)"));
  EXPECT_EQ(group.first_line(), 1u);
  EXPECT_EQ(group.count(), 2u);
}

TEST(LineGroup, HundredLinesFitTheHundredAndFirstOverflows) {
  LineGroup group;
  for (int i = 0; i < 100; ++i) group.Add(Entry("*x  && VOX(l" + std::to_string(i) + ")"), 1);
  EXPECT_EQ(group.count(), 100u);
  EXPECT_THROW(group.Add(Entry("*y  && VOX(zz)"), 1), GroupOverflow);
  // The refused entry must not be counted: the group is unchanged after the exception.
  EXPECT_EQ(group.count(), 100u);
}

TEST(LineGroup, FullGroupLackingTheLanguageOverflowsBeforeWriting) {
  LineGroup group;
  for (int i = 0; i < 100; ++i) group.Add(Entry("*x  && VOX(l" + std::to_string(i) + ")"), 1);
  test::MemoryOutput out;
  EXPECT_THROW(WriteActive(group, out, "VOX(us)"), GroupOverflow);
  EXPECT_EQ(out.Contents(), "");
  // A full group that holds the language is written normally.
  test::MemoryOutput out2;
  WriteActive(group, out2, "VOX(l99)");
  EXPECT_EQ(out2.Contents().substr(0, 18), "  x  && VOX(l99)\r\n");
}

// Entries keep their texts in storage of their own: a copy, a move or a
// refill never leaves one viewing bytes that another entry or the reader
// reuses, and a line taken apart from the entry's own text comes out the same.
TEST(LineEntry, TextsStayTheirOwnThroughCopiesMovesAndRefills) {
  const std::string kLine = "*  ? 'Datei'  && VOX(de)";
  std::string buffer = kLine;  // as a reader's buffer, reused afterwards
  LineEntry first;
  MakeLineEntry(buffer, &first);
  // Overwrites the buffer at the same length, so an entry still viewing it would now show only "x"
  // characters.
  buffer.assign(buffer.size(), 'x');
  EXPECT_EQ(first.text, kLine);
  EXPECT_EQ(first.code, "   ? 'Datei'");
  EXPECT_EQ(first.tag, "VOX(de)");
  EXPECT_TRUE(first.commented);

  LineEntry copy = first;
  // Refilling the source shows whether the copy has its own storage; a copy that shared it would
  // change to the "us" line.
  MakeLineEntry("  ? 'File'  && VOX(us)", &first);
  EXPECT_EQ(copy.text, kLine);
  EXPECT_EQ(copy.code, "   ? 'Datei'");
  EXPECT_EQ(copy.tag, "VOX(de)");

  LineEntry moved = std::move(copy);
  EXPECT_EQ(moved.code, "   ? 'Datei'");
  copy = first;  // the moved-from entry takes a copy again
  EXPECT_EQ(copy.tag, "VOX(us)");
  // Filling the moved-from entry must not write into the storage it gave away.
  EXPECT_EQ(moved.tag, "VOX(de)");

  // From its own text, and from a line longer than any storage it had.
  MakeLineEntry(moved.text, &moved);
  EXPECT_EQ(moved.text, kLine);
  EXPECT_EQ(moved.code, "   ? 'Datei'");
  const std::string long_line = std::string(300, 'a') + "  && VOX(fr)";
  MakeLineEntry(long_line, &moved);
  EXPECT_EQ(moved.code, std::string(300, 'a'));
  EXPECT_EQ(moved.tag, "VOX(fr)");
  // The argument comes from the entry's own text, so it must survive the replacement of that text.
  // Keep stores plain text only, and code and tag end up empty.
  moved.Keep(moved.text.substr(3, 5));
  EXPECT_EQ(moved.text, "aaaaa");
  EXPECT_TRUE(moved.code.empty() && moved.tag.empty());
}

// What MakeLineEntry finds in one look: the marker, the annotation and
// whether writing the line anew would lose text, also where a "&&" comment
// marker is part of the line's last "&&".
TEST(LineEntry, TakesALineApartInOneLook) {
  // A marker is replaced by as many blanks as it has characters, and up to two blanks before the
  // annotation are dropped. So "&& && VOX(de)" first gives three blanks and then the code " ". An
  // annotation without its closing parenthesis stays part of the code.
  const struct {
    const char* line;
    const char* code;
    bool commented;
    const char* tag;
    bool hides_text;
  } cases[] = {
      {"? 'a'  && VOX(de)", "? 'a'", false, "VOX(de)", false},
      {"*? 'a'  && VOX(de)", " ? 'a'", true, "VOX(de)", false},
      {"&&  VOX(de)", "    VOX(de)", true, "", false},
      {"&&&  VOX(de)", "  &  VOX(de)", true, "", false},
      {"&& && VOX(de)", " ", true, "VOX(de)", false},
      {"? 'a' && vox(DE)", "? 'a'", false, "VOX(de)", false},
      {"? 'a' &&VOX(de) x", "? 'a'", false, "VOX(de)", true},
      {"? 'a' && x VOX(de)", "? 'a'", false, "VOX(de)", true},
      {"  *  && VOX()", "   ", true, "VOX()", false},
      {"no annotation", "no annotation", false, "", false},
      {"&&", "  ", true, "", false},
      {"? 'a'  && VOX(de", "? 'a'  && VOX(de", false, "", false},
  };
  for (const auto& c : cases) {
    LineEntry entry;
    MakeLineEntry(c.line, &entry);
    EXPECT_EQ(entry.code, c.code) << c.line;
    EXPECT_EQ(entry.commented, c.commented) << c.line;
    EXPECT_EQ(entry.tag, c.tag) << c.line;
    EXPECT_EQ(entry.hides_text, c.hides_text) << c.line;
    // The flag must agree with the separate AnnotationHidesText check on tagged lines; without a
    // tag it must be false whatever that check says.
    EXPECT_EQ(entry.hides_text, !entry.tag.empty() && AnnotationHidesText(c.line)) << c.line;
  }
}

}  // namespace
}  // namespace vox

namespace vox {
namespace {

// A line taken apart as views of where it stands gives the parts that the
// copy gives, and views the line for those that are its own bytes.
TEST(LineGroup, TakenApartAsViewsLikeACopy) {
  const struct {
    const char* line;
    // Which parts are the line's own bytes: the usual ending's line views
    // its text, a line without a marker its code, a tag in normal form the
    // tag; any other line is copied whole.
    bool text_views;
    bool code_views;
    bool tag_views;
  } cases[] = {
      {"? 'a'  && VOX(us)", true, true, true},
      {"   ? 'a' && VOX(de)", true, true, true},
      {"* ? 'a'  && VOX(de)", true, false, true},
      {"*? 'a'  && VOX(De)", true, false, false},
      {"  ? 'a'   && VOX(FR)", true, true, false},
      {"*  && VOX(nl)", true, false, true},
      {"* && VOX(nl)", true, false, true},
      {"*&& VOX(nl)", true, false, true},
      {"&& ? 'a'  && VOX(it)", false, false, false},
      {"  && VOX(us)", false, false, false},
      {"? 'a'  && VOX(us) tail", false, false, false},
      {"? 'a'  && vox(us)", false, false, false},
      {"? 'a'  &&VOX(us)", false, false, false},
      {"y  && VOX()", false, false, false},
      {"? 'a'  && VOX(u)", false, false, false},
      {"? 'a && VOX(us)'  && VOX(de)", true, true, true},
      {"x", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string line = c.line;
    const LineEntry copy = Entry(line);
    LineEntry view;
    view.ReserveForLongestLine();
    MakeLineEntryView(line, LastAmpersandPair(line), &view);
    EXPECT_EQ(view.text, copy.text);
    EXPECT_EQ(view.code, copy.code);
    EXPECT_EQ(view.tag, copy.tag);
    EXPECT_EQ(view.commented, copy.commented);
    EXPECT_EQ(view.hides_text, copy.hides_text);
    const auto in_line = [&line](std::string_view part) {
      return part.data() >= line.data() && part.data() + part.size() <= line.data() + line.size();
    };
    EXPECT_EQ(in_line(view.text), c.text_views);
    EXPECT_EQ(in_line(view.code), c.code_views);
    EXPECT_EQ(in_line(view.tag), c.tag_views);
  }
}

}  // namespace
}  // namespace vox
