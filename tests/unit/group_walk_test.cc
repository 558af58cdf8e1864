// The one walk through a source by a group rule: what it hands out, in
// which order, with which line numbers.
#include "group_walk.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "line_reader.h"
#include "memory_file.h"
#include "short_reads_disk.h"

namespace vox {
namespace {

using test::MemoryFile;

// Each item as "kind number: what": a line's text, a group's tags.
std::vector<std::string> Walk(const std::string& source, GroupRule rule,
                              uint64_t* lines = nullptr) {
  MemoryFile file(source);
  LineReader reader(RealDisk(), file.fd());
  // The walk fills this group through the reference it is given, so the entries of a kGroup item
  // are read from here, before the next call of Next() replaces them.
  auto group = std::make_unique<LineGroup>();
  GroupWalk walk(reader, *group, rule);
  std::vector<std::string> items;
  // "continue" goes on to the next item, while kTooLong and kEnd break out of the switch to the
  // check that the walk has ended. kOverflow continues although it ends the walk too, so the list
  // then closes with "end", whereas after a line too long it has no "end".
  for (;;) {
    const WalkItem item = walk.Next();
    // Taken after Next(), as the number belongs to the item: a group shows the number of its first
    // line, an overflow that of the line that found no room.
    std::string shown = std::to_string(walk.line_number()) + ": ";
    switch (item) {
      case WalkItem::kPlain:
        items.push_back("plain " + shown + std::string(walk.line()));
        continue;
      case WalkItem::kNeutral:
        items.push_back("neutral " + shown + std::string(walk.entry().code));
        continue;
      case WalkItem::kStray:
        items.push_back("stray " + shown + std::string(walk.entry().tag));
        continue;
      case WalkItem::kGroup:
      case WalkItem::kOverflow: {
        std::string tags;
        // The blank after a tag is written for an entry without one too, so a group begun by "?
        // 'a'" and joined by VOX(de) shows as "group 1:  VOX(de) ", with two blanks after the
        // colon.
        for (uint32_t i = 0; i < group->count(); ++i)
          tags += std::string(group->entry(i).tag) + " ";
        // On an overflow the group still holds its full count of entries, and the line that did
        // not fit is in walk.entry(): "overflow 102: 100 VOX(zz)".
        if (item == WalkItem::kOverflow) {
          items.push_back("overflow " + shown + std::to_string(group->count()) + " " +
                          std::string(walk.entry().tag));
          continue;
        }
        items.push_back("group " + shown + tags + (walk.cut_short() ? "cut" : ""));
        continue;
      }
      // The size shown is that of the part handed out, not of the source line: the tests expect
      // 210 for a line of 230 characters.
      case WalkItem::kTooLong:
        items.push_back("too long " + shown + std::to_string(walk.line().size()));
        break;
      case WalkItem::kEnd:
        items.push_back("end");
        break;
    }
    // The walk stays at its end.
    EXPECT_EQ(walk.Next(), WalkItem::kEnd);
    if (lines != nullptr) *lines = walk.lines();
    return items;
  }
}

// No lines give an empty source, while one empty string gives an empty line, which the walk hands
// out as "plain 1: ".
std::string Lf(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  return all;
}

TEST(GroupWalkTest, HandsOutLinesAndWholeGroupsInOrder) {
  const struct {
    const char* name;
    GroupRule rule;
    std::vector<std::string> source;
    std::vector<std::string> items;
  } cases[] = {
      {"annotated: each kind of line",
       GroupRule::kAnnotated,
       {"x := 1", "? 'a'  && VOX(us)", "* ? 'b'  && VOX(de)", "y  && VOX()", "* ? 'c'  && VOX(fr)",
        "? a && b"},
       {"plain 1: x := 1", "group 2: VOX(us) VOX(de) ", "neutral 4: y", "stray 5: VOX(fr)",
        "plain 6: ? a && b", "end"}},
      {"annotated: an active line ends the group and starts the next",
       GroupRule::kAnnotated,
       {"? 'a'  && VOX(us)", "? 'b'  && VOX(de)", "* ? 'c'  && VOX(us)"},
       {"group 1: VOX(us) ", "group 2: VOX(de) VOX(us) ", "end"}},
      {"annotated: a repeated language is a stray line",
       GroupRule::kAnnotated,
       {"? 'a'  && VOX(us)", "* ? 'b'  && VOX(us)", "z"},
       {"group 1: VOX(us) ", "stray 2: VOX(us)", "plain 3: z", "end"}},
      {"annotated: the last group is handed out at the end",
       GroupRule::kAnnotated,
       {"", "? 'a'  && VOX(us)", "* ? 'b'  && VOX(de)"},
       {"plain 1: ", "group 2: VOX(us) VOX(de) ", "end"}},
      {"strings: an active string line starts a group without a tag",
       GroupRule::kStrings,
       {"? 'a'", "* ? 'b'  && VOX(de)", "x := 1", "* ? 'c'", "? \"d\"  && VOX()"},
       {"group 1:  VOX(de) ", "plain 3: x := 1", "plain 4: * ? 'c'", "plain 5: ? \"d\"  && VOX()",
        "end"}},
      {"strings: a line without a string ends the group",
       GroupRule::kStrings,
       {"? 'a'  && VOX(us)", "* ? b  && VOX(de)", "* ? 'c'  && VOX(fr)"},
       {"group 1: VOX(us) ", "plain 2: * ? b  && VOX(de)", "plain 3: * ? 'c'  && VOX(fr)", "end"}},
      {"an empty source", GroupRule::kAnnotated, {}, {"end"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Walk(Lf(c.source), c.rule), c.items);
  }
}

// More languages in one group than a set of 64 bits tells apart: every new
// one joins, whichever tags share a bit, and a repeated one, of any length,
// ends the group as a stray line.
TEST(GroupWalkTest, ManyLanguagesJoinAndARepeatedOneEndsTheGroup) {
  std::vector<std::string> source = {"? 'a'  && VOX(us)"};
  std::string tags = "VOX(us) ";
  std::vector<std::string> codes;
  for (int i = 0; i < 90; ++i) {
    // Two letters, then some longer and shorter codes among them.
    std::string code = {static_cast<char>('a' + i % 26), static_cast<char>('a' + i / 26)};
    // The codes must all differ, or the group would end early. The letter pairs are unique for i
    // below 90: 0 gives "aa", 26 gives "ab", 4 gives "eax". The cut to one letter comes last and
    // leaves f, q, b, m, x, i, t and e, again without a repeat. The second letter is at most "d",
    // so neither "us" nor "de" comes up.
    if (i % 9 == 4) code += "x";
    if (i % 11 == 5) code = code.substr(0, 1);
    codes.push_back(code);
    source.push_back("* ? 'b'  && VOX(" + code + ")");
    tags += "VOX(" + code + ") ";
  }
  // The first and the last code added and two between them: "aa", "nax", "obx" and "ld", so codes
  // of two and of three letters are repeated.
  for (const size_t repeated : {size_t{0}, size_t{13}, size_t{40}, size_t{89}}) {
    SCOPED_TRACE(repeated);
    std::vector<std::string> lines = source;
    lines.push_back("* ? 'c'  && VOX(" + codes[repeated] + ")");
    lines.push_back("? 'd'  && VOX(de)");
    // The same code joins the group begun by the line before it, which shows that the languages
    // already seen are forgotten when a new group starts.
    lines.push_back("* ? 'e'  && VOX(" + codes[repeated] + ")");
    const std::vector<std::string> expected = {
        "group 1: " + tags, "stray 92: VOX(" + codes[repeated] + ")",
        "group 93: VOX(de) VOX(" + codes[repeated] + ") ", "end"};
    EXPECT_EQ(Walk(Lf(lines), GroupRule::kAnnotated), expected);
  }
}

// The group is handed out first, marked as cut short, and the long line follows as an item of its
// own. The walk ends there, so the "y" after it does not appear, and lines() leaves the long line
// out: 1 after a group of one line, 0 when the long line comes first.
TEST(GroupWalkTest, EndsAtALineTooLongAfterTheGroupItCutShort) {
  const std::string too_long(230, 'x');
  const struct {
    const char* name;
    std::vector<std::string> source;
    std::vector<std::string> items;
    uint64_t lines;
  } cases[] = {
      {"after a group",
       {"? 'a'  && VOX(us)", too_long, "y"},
       {"group 1: VOX(us) cut", "too long 2: 210"},
       1},
      {"after a plain line", {"x", too_long}, {"plain 1: x", "too long 2: 210"}, 1},
      {"the first line", {too_long, "x"}, {"too long 1: 210"}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    uint64_t lines = 0;
    EXPECT_EQ(Walk(Lf(c.source), GroupRule::kAnnotated, &lines), c.items);
    EXPECT_EQ(lines, c.lines);
  }
}

TEST(GroupWalkTest, AGroupBeyondItsCapacityEndsTheWalk) {
  for (const GroupRule rule : {GroupRule::kAnnotated, GroupRule::kStrings}) {
    std::vector<std::string> source = {"x", "? 'a'  && VOX(us)"};
    for (int i = 1; i <= 99; ++i) source.push_back("* ? 'b'  && VOX(l" + std::to_string(i) + ")");
    // The full group is tested on a copy, as the same lines are extended below to one more than
    // fits.
    std::vector<std::string> full = source;
    full.push_back("y");
    const std::vector<std::string> items = Walk(Lf(full), rule);
    // Plain line, group, plain line and end. The check has to stop the test on failure, because
    // the items are indexed next.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[1].substr(0, 9), "group 2: ");
    EXPECT_EQ(items[2], "plain 102: y");

    source.push_back("* ? 'c'  && VOX(zz)");
    source.push_back("y");
    EXPECT_EQ(Walk(Lf(source), rule),
              (std::vector<std::string>{"plain 1: x", "overflow 102: 100 VOX(zz)", "end"}));
  }
}

}  // namespace
}  // namespace vox

namespace vox {
namespace {

// The user of a group may change it, lines added included: the line that
// ended it, held for the next group, is not among them.
TEST(GroupWalkTest, AGroupChangedByItsUserLeavesTheNextLineAsItWas) {
  MemoryFile file(Lf({"? 'a'  && VOX(us)", "* ? 'b'  && VOX(de)", "? 'c'  && VOX(fr)", "x"}));
  LineReader reader(RealDisk(), file.fd());
  auto group = std::make_unique<LineGroup>();
  GroupWalk walk(reader, *group, GroupRule::kAnnotated);
  ASSERT_EQ(walk.Next(), WalkItem::kGroup);
  LineEntry added;
  added.Assign("? 'z'  && VOX(zz)", "? 'z'", "VOX(zz)", false);
  group->Add(added, 9);
  group->Add(added, 9);
  ASSERT_EQ(walk.Next(), WalkItem::kGroup);
  // A count of 1 shows that the two added lines were cleared before the held line went in. It also
  // has to hold before entry(0) is looked at.
  ASSERT_EQ(group->count(), 1u);
  EXPECT_EQ(group->entry(0).text, "? 'c'  && VOX(fr)");
  EXPECT_EQ(group->entry(0).tag, "VOX(fr)");
  EXPECT_EQ(walk.Next(), WalkItem::kPlain);
  EXPECT_EQ(walk.line(), "x");
}

}  // namespace
}  // namespace vox

namespace vox {
namespace {

// Everything a walk hands out, the entries' parts included, as text.
std::string Dump(const LineEntry& e) {
  // The bars keep the parts apart, so text that moved from the code to the tag would change the
  // result. The flags follow as "c" and "h".
  return std::string(e.text) + "|" + std::string(e.code) + "|" + std::string(e.tag) + "|" +
         (e.commented ? "c" : "") + (e.hides_text ? "h" : "") + "\n";
}

std::string WalkWhole(const std::string& source, GroupRule rule, size_t first_block,
                      size_t large_block, std::vector<size_t> read_sizes) {
  MemoryFile file(source);
  ShortReadsDisk short_reads(RealDisk(), std::move(read_sizes));
  LineReader reader(short_reads, file.fd(), LineCheck::kSource);
  // A first_block of 0 leaves the reader's own block sizes in place. Other sizes are set before
  // the walk asks for its first line.
  if (first_block != 0) reader.SetBlockSizes(first_block, large_block);
  auto group = std::make_unique<LineGroup>();
  GroupWalk walk(reader, *group, rule);
  std::string all;
  for (;;) {
    const WalkItem item = walk.Next();
    // The item goes in as its enum value, which is enough here, as these texts are compared with
    // each other and not with a written-out expectation.
    all += std::to_string(static_cast<int>(item)) + " " + std::to_string(walk.line_number()) + "\n";
    switch (item) {
      case WalkItem::kPlain:
      case WalkItem::kTooLong:
        all += std::string(walk.line()) + "\n";
        break;
      case WalkItem::kNeutral:
      case WalkItem::kStray:
        all += std::string(walk.line()) + "\n" + Dump(walk.entry());
        break;
      case WalkItem::kGroup:
      case WalkItem::kOverflow:
        for (uint32_t i = 0; i < group->count(); ++i) all += Dump(group->entry(i));
        if (item == WalkItem::kOverflow) all += Dump(walk.entry());
        if (walk.cut_short()) all += "cut\n";
        break;
      case WalkItem::kEnd:
        break;
    }
    // Inside the switch "break" leaves the switch alone; this one leaves the loop, after any of
    // the three items that end a walk.
    if (item == WalkItem::kEnd || item == WalkItem::kTooLong || item == WalkItem::kOverflow) break;
  }
  // The reader's error is part of the text, so two walks with the same items but a different error
  // do not compare equal.
  return all + "error " + std::to_string(reader.error()) + "\n";
}

std::string Lines(const std::vector<std::string>& lines, const char* end) {
  std::string all;
  for (const std::string& line : lines) all += line + end;
  return all;
}

// Groups of every kind of line, one after the other, the last tag not in
// its normal form.
std::vector<std::string> MixedGroups(int count) {
  // By the annotated rule the optional lines give further kinds. The VOX() line of each third
  // round is neutral and ends the group. The VOX(us) line of each fourth round is stray either
  // way: in round 0 the group has just been ended, in round 4 the language is already in it.
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    lines.push_back("x := " + n);
    lines.push_back("  ? 'a" + n + "'  && VOX(us)");
    lines.push_back("*   ? 'b" + n + "'  && VOX(de)");
    lines.push_back("*? 'c" + n + "' && vox(Fr)");
    lines.push_back("&& ? 'd" + n + "'  && VOX(it) tail");
    if (i % 3 == 0) lines.push_back("y  && VOX()");
    if (i % 4 == 0) lines.push_back("* ? 'e'  && VOX(us)");
    lines.push_back("? 'f" + n + "'  && VOX(es)");
    lines.push_back("*  && VOX(nl)");
  }
  return lines;
}

// A group of 100 lines of 209 characters between others.
std::vector<std::string> WideGroup() {
  std::vector<std::string> lines = {"x", "? 'a'  && VOX(us)"};
  std::string line = "* ? '";
  line += std::string(209 - line.size() - 14, 'w');
  line += "'  && VOX(";
  for (int i = 1; i < 100; ++i) {
    // Adding 100 and dropping the first digit keeps the leading zero: 7 becomes 107 and then "07".
    // All codes have two digits, so the 99 lines are equally long.
    std::string code = std::to_string(100 + i);
    lines.push_back(line + code.substr(1) + ")");
  }
  lines.push_back("y");
  lines.push_back("? 'b'  && VOX(us)");
  lines.push_back("*  ? 'c'  && VOX(de)");
  return lines;
}

// The walk hands out the same, whatever the reader's buffer and its reads:
// groups across refills, lines cut by the buffer's edge, in LF and CR LF
// sources, checked against the walk through a buffer that holds the source.
TEST(GroupWalkTest, HandsOutTheSameWhateverTheBufferHolds) {
  // The long line follows a group still open, so the walk has to hand out that group as cut short
  // under small buffers as well. At 5000 characters it is longer than any of the block sizes set
  // below.
  std::vector<std::string> before_long = MixedGroups(3);
  before_long.push_back("? 'z'  && VOX(us)");
  before_long.push_back("* ? 'y'  && VOX(de)");
  before_long.push_back(std::string(5000, 'l'));
  before_long.push_back("after");
  const struct {
    const char* name;
    std::vector<std::string> lines;
  } sources[] = {
      {"mixed groups", MixedGroups(60)},
      {"a group of 100 wide lines", WideGroup()},
      {"a group before a line too long", before_long},
  };
  const struct {
    const char* name;
    size_t first;
    size_t large;
    std::vector<size_t> reads;
  } buffers[] = {
      {"blocks of 64 and 128 bytes", 64, 128, {}},
      {"blocks of 100 and 300 bytes", 100, 300, {}},
      {"blocks of 256 and 4096 bytes", 256, 4096, {}},
      {"blocks of 1000 bytes, short reads", 1000, 1000, {7, 300, 1}},
      {"usual blocks, short reads", 0, 0, {13, 64, 211}},
  };
  // Three sources, two line ends and two rules give 12 expected texts, each compared with five
  // buffers.
  for (const auto& source : sources) {
    for (const char* end : {"\n", "\r\n"}) {
      const std::string text = Lines(source.lines, end);
      for (const GroupRule rule : {GroupRule::kAnnotated, GroupRule::kStrings}) {
        // Block sizes of 0 keep the usual ones, and a read size above the length of the text lets
        // one read take all of it.
        const std::string expected = WalkWhole(text, rule, 0, 0, {text.size() + 1});
        for (const auto& buffer : buffers) {
          SCOPED_TRACE(std::string(source.name) + ", " + buffer.name +
                       (end[0] == '\r' ? ", CR LF" : ", LF") +
                       (rule == GroupRule::kStrings ? ", strings" : ", annotated"));
          std::vector<size_t> reads = buffer.reads;
          // An empty list stands for reads that are not shortened. The size depends on the text,
          // so it cannot be written into the table.
          if (reads.empty()) reads = {text.size() + 1};
          EXPECT_EQ(WalkWhole(text, rule, buffer.first, buffer.large, reads), expected);
        }
      }
    }
  }
}

}  // namespace
}  // namespace vox

namespace vox {
namespace {

// After each item, the end included and a call after it: the item, then
// line_number() and lines().
std::vector<std::string> Numbers(const std::string& source, GroupRule rule) {
  MemoryFile file(source);
  LineReader reader(RealDisk(), file.fd(), LineCheck::kSource);
  auto group = std::make_unique<LineGroup>();
  GroupWalk walk(reader, *group, rule);
  std::vector<std::string> all;
  // The loop counts ends instead of stopping at the first, so the list closes with two "end" items
  // and shows that a call after the end leaves both numbers alone.
  for (int ends = 0; ends < 2;) {
    const WalkItem item = walk.Next();
    // Indexed by the enum's value, so the names must stand in the order in which WalkItem declares
    // its items.
    static const char* const kNames[] = {"plain",    "neutral",  "stray", "group",
                                         "overflow", "too long", "end"};
    all.push_back(std::string(kNames[static_cast<int>(item)]) + " " +
                  std::to_string(walk.line_number()) + " " + std::to_string(walk.lines()));
    if (item == WalkItem::kEnd) ++ends;
  }
  return all;
}

TEST(GroupWalkTest, TellsLineNumbersAndLinesReadAfterEveryItem) {
  const std::string too_long(230, 'x');
  std::vector<std::string> overflow = {"x", "? 'a'  && VOX(us)"};
  for (int i = 1; i <= 100; ++i) overflow.push_back("* ? 'b'  && VOX(l" + std::to_string(i) + ")");
  overflow.push_back("y");
  const struct {
    const char* name;
    // Whole text, not a list of lines, so that a case can leave out the last line end. Lines with
    // a NUL are built with an explicit length, since a string made from the bare literal would
    // stop at the NUL.
    std::string source;
    std::vector<std::string> items;
    // Last and with a default, so that the annotated cases can leave it out.
    GroupRule rule = GroupRule::kAnnotated;
  } cases[] = {
      {"an empty source", "", {"end 0 0", "end 0 0"}},
      {"plain lines", Lf({"x", "y"}), {"plain 1 1", "plain 2 2", "end 2 2", "end 2 2"}},
      {"a group at the end",
       Lf({"x", "? 'a'  && VOX(us)", "* ? 'b'  && VOX(de)"}),
       {"plain 1 1", "group 2 3", "end 2 3", "end 2 3"}},
      {"a group and a stray line",
       Lf({"? 'a'  && VOX(us)", "* ? 'b'  && VOX(us)", "z"}),
       {"group 1 2", "stray 2 2", "plain 3 3", "end 3 3", "end 3 3"}},
      {"two groups",
       Lf({"? 'a'  && VOX(us)", "? 'b'  && VOX(de)"}),
       {"group 1 2", "group 2 2", "end 2 2", "end 2 2"}},
      {"a group cut short",
       Lf({"x", "? 'a'  && VOX(us)", too_long, "y"}),
       {"plain 1 1", "group 2 2", "too long 3 2", "end 3 2", "end 3 2"}},
      {"a line too long first", Lf({too_long, "x"}), {"too long 1 0", "end 1 0", "end 1 0"}},
      {"a group beyond its capacity",
       Lf(overflow),
       {"plain 1 1", "overflow 102 102", "end 102 102", "end 102 102"}},
      {"a group ended by a NUL",
       Lf({"x", "? 'a'  && VOX(us)", std::string("a\0b", 3), "y"}),
       {"plain 1 1", "group 2 2", "end 2 2", "end 2 2"}},
      {"a NUL in a plain line",
       Lf({"x", "y", std::string("a\0b", 3)}),
       {"plain 1 1", "plain 2 2", "end 2 2", "end 2 2"}},
      {"a last line without its line end",
       "x\n? 'a'  && VOX(us)",
       {"plain 1 1", "group 2 2", "end 2 2", "end 2 2"}},
      {"strings: groups and plain lines",
       Lf({"x", "? 'a'", "* ? 'b'  && VOX(de)", "y", "? \"c\"", too_long}),
       {"plain 1 1", "group 2 4", "plain 4 4", "group 5 5", "too long 6 5", "end 6 5", "end 6 5"},
       GroupRule::kStrings},
      {"strings: a NUL after a plain line",
       Lf({"x", "y", std::string("'\0'", 3)}),
       {"plain 1 1", "plain 2 2", "end 2 2", "end 2 2"},
       GroupRule::kStrings},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Numbers(c.source, c.rule), c.items);
  }
}

}  // namespace
}  // namespace vox
