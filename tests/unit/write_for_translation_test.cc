/*
 * Checks the block of text a line group becomes for a translator: a header with its first line and
 * line count, an optional neutral copy, the main line under the requested tag, then the other
 * lines under their own tags. Groups are filled from source lines through MakeLineEntry and handed
 * to WriteForTranslation, and the bytes caught by MemoryOutput are compared with text built
 * separately. The call empties the group, which can then be filled again. Its result tells whether
 * anything was written, and callers gather it over several groups with |=.
 */
#include "write_for_translation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "line_group.h"
#include "memory_output.h"

namespace vox {
namespace {

using test::MemoryOutput;

// Builds a header that is 78 characters wide whatever the numbers: "2:2" has 3 characters and gets
// 71 dashes, and 2 + 71 + 1 + 3 + 1 is 78. The numbers must not be longer than 74 characters, or
// the unsigned subtraction wraps round.
std::string Header(const std::string& numbers) {
  // 73 places for dashes and the digits of "first:count".
  return "[]" + std::string(74 - numbers.size(), '-') + "[" + numbers + "]";
}

// One group and the options it is written with. The source lines are numbered consecutively from
// first_line.
struct Case {
  const char* name;
  uint64_t first_line;
  std::vector<std::string> source;  // the group's lines as read
  const char* tag;
  // Asks for an extra copy of the main code, tagged VOX(), ahead of the main line.
  bool add;
  // Leaves out a group that already has a line for the tag, unless that line is the only one in
  // the group.
  bool add_new;
  std::vector<std::string> expected;  // lines written; empty: the group is left out
};

// The main line is the one with the requested tag, else the first line. In the second case the
// first line's code appears twice, under the requested tag and under its own, unless it has no
// tag. An untagged first line beside a target is not written, but the header still counts it
// ("3:3" with two lines following). Annotations are normalised on the way: "  *? 'b'&&VOX(DE)" is
// found for VOX(de) and written as "   ? 'b'  && VOX(de)".
const Case kCases[] = {
    {"TargetLineIsMain",
     2,
     {"? 'Hello'  && VOX(us)", "*? 'Hallo'  && VOX(de)"},
     "VOX(de)",
     false,
     false,
     {Header("2:2"), " ? 'Hallo'  && VOX(de)", "? 'Hello'  && VOX(us)"}},
    {"AddWritesTheMainCodeTaggedNeutralFirst",
     2,
     {"? 'Hello'  && VOX(us)", "*? 'Hallo'  && VOX(de)"},
     "VOX(de)",
     true,
     false,
     {Header("2:2"), " ? 'Hallo'  && VOX()", " ? 'Hallo'  && VOX(de)", "? 'Hello'  && VOX(us)"}},
    {"NewLeavesOutAGroupThatHasItsTarget",
     2,
     {"? 'Hello'  && VOX(us)", "*? 'Hallo'  && VOX(de)"},
     "VOX(de)",
     false,
     true,
     {}},
    {"NewKeepsAGroupWithoutTarget",
     2,
     {"? 'Hello'  && VOX(us)", "*? 'Hallo'  && VOX(de)"},
     "VOX(fr)",
     false,
     true,
     {Header("2:2"), "? 'Hello'  && VOX(fr)", "? 'Hello'  && VOX(us)", " ? 'Hallo'  && VOX(de)"}},
    {"NewKeepsASingleTargetLine",
     5,
     {"? 'Hallo'  && VOX(de)"},
     "VOX(de)",
     false,
     true,
     {Header("5:1"), "? 'Hallo'  && VOX(de)"}},
    {"NoTargetMainFromTheFirstLineWhichAlsoKeepsItsOwnTag",
     2,
     {"? 'Hello'  && VOX(us)", "*? 'Hallo'  && VOX(de)"},
     "VOX(fr)",
     false,
     false,
     {Header("2:2"), "? 'Hello'  && VOX(fr)", "? 'Hello'  && VOX(us)", " ? 'Hallo'  && VOX(de)"}},
    {"SingleLineOfAnotherLanguage",
     5,
     {"? 'x'  && VOX(us)"},
     "VOX(de)",
     false,
     false,
     {Header("5:1"), "? 'x'  && VOX(de)", "? 'x'  && VOX(us)"}},
    {"LineWithoutAnnotation",
     6,
     {"? \"x\""},
     "VOX(de)",
     false,
     false,
     {Header("6:1"), "? \"x\"  && VOX(de)"}},
    {"UntaggedFirstLineDropsOutNextToATarget",
     3,
     {"? 'x'", "* ? 'y'  && VOX(us)", "* ? 'z'  && VOX(de)"},
     "VOX(de)",
     false,
     false,
     {Header("3:3"), "  ? 'z'  && VOX(de)", "  ? 'y'  && VOX(us)"}},
    {"UntaggedFirstLineIsMainWithoutTarget",
     3,
     {"? 'x'", "*? 'y'  && VOX(us)"},
     "VOX(fr)",
     true,
     false,
     {Header("3:2"), "? 'x'  && VOX()", "? 'x'  && VOX(fr)", " ? 'y'  && VOX(us)"}},
    {"TargetInTheMiddleKeepsTheOrderOfTheOthers",
     10,
     {"  ? 'a' && VOX(us)", "  *? 'b'&&VOX(DE)", "&&? 'c'  && VOX(fr)"},
     "VOX(de)",
     false,
     false,
     {Header("10:3"), "   ? 'b'  && VOX(de)", "  ? 'a'  && VOX(us)", "  ? 'c'  && VOX(fr)"}},
    {"LineNumbersBeyondSixteenBits",
     70000,
     {"? 'x'  && VOX(us)"},
     "VOX(us)",
     false,
     false,
     {Header("70000:1"), "? 'x'  && VOX(us)"}},
};

class WriteForTranslationCases : public ::testing::TestWithParam<Case> {};

TEST_P(WriteForTranslationCases, Lines) {
  const Case& c = GetParam();
  LineGroup group;
  LineEntry entry;
  for (size_t i = 0; i < c.source.size(); ++i) {
    MakeLineEntry(c.source[i], &entry);
    group.Add(entry, c.first_line + i);
  }
  MemoryOutput out;
  bool written = false;
  written |= WriteForTranslation(group, out, {c.tag, c.add, c.add_new});
  std::string expected;
  for (const std::string& line : c.expected) expected += line + "\r\n";
  EXPECT_EQ(out.Contents(), expected);
  // Nothing written and a false result must go together, so a caller can rely on the result alone.
  // The group is emptied even when it was left out.
  EXPECT_EQ(written, !c.expected.empty());
  EXPECT_TRUE(group.IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Groups, WriteForTranslationCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param_info) {
                           // The row's name becomes part of the test's name, so it must be unique
                           // and made of letters and digits, without blanks.
                           return param_info.param.name;
                         });

// An empty group gets no header either, even with the neutral copy asked for. The false result
// leaves the flag as it was, whichever value it had.
TEST(WriteForTranslation, EmptyGroupWritesNothingAndKeepsTheFlag) {
  for (bool before : {false, true}) {
    LineGroup group;
    MemoryOutput out;
    bool written = before;
    written |= WriteForTranslation(group, out, {"VOX(de)", true, false});
    EXPECT_EQ(out.Contents(), "");
    EXPECT_EQ(written, before);
  }
}

// The group has its VOX(de) line and a second line, so the last option leaves it out. The false
// result must not undo the true that an earlier group has set.
TEST(WriteForTranslation, LeftOutGroupNeverClearsTheFlag) {
  LineGroup group;
  LineEntry entry;
  MakeLineEntry("? 'a'  && VOX(us)", &entry);
  group.Add(entry, 1);
  MakeLineEntry("*? 'b'  && VOX(de)", &entry);
  group.Add(entry, 2);
  MemoryOutput out;
  bool written = true;
  written |= WriteForTranslation(group, out, {"VOX(de)", false, true});
  EXPECT_EQ(out.Contents(), "");
  EXPECT_TRUE(written);
  EXPECT_TRUE(group.IsEmpty());
}

TEST(WriteForTranslation, NextGroupStartsAtItsOwnLine) {
  LineGroup group;
  LineEntry entry;
  MakeLineEntry("? 'a'  && VOX(us)", &entry);
  group.Add(entry, 4);
  MemoryOutput out;
  bool written = false;
  written |= WriteForTranslation(group, out, {"VOX(us)", false, false});
  // The emptied group takes its first line number from the next Add, so the second header reads
  // "9:1" and not "4:1" or a count of two.
  group.Add(entry, 9);
  written |= WriteForTranslation(group, out, {"VOX(us)", false, false});
  EXPECT_EQ(out.Contents(), Header("4:1") + "\r\n? 'a'  && VOX(us)\r\n" + Header("9:1") +
                                "\r\n? 'a'  && VOX(us)\r\n");
  EXPECT_TRUE(written);
}

// Every length of code up to past the longest line, with extraction tags
// of every length and both line ends: the bytes as written one by one.
TEST(WriteForTranslation, CodeAndTagOfEveryLength) {
  struct Ending {
    LineEnd end;
    std::string_view line_end;
  };
  const Ending cases[] = {{LineEnd::kCrLf, "\r\n"}, {LineEnd::kLf, "\n"}};
  for (const Ending& c : cases) {
    for (size_t code_size = 1; code_size <= 220; ++code_size) {
      std::string code;
      // Runs through the 90 characters from '!' to 'z' and starts over. Neighbours always differ,
      // so no "&&" arises inside the code that could be taken for the annotation.
      for (size_t i = 0; i < code_size; ++i) code += static_cast<char>('!' + i % 90);
      code[0] = '?';
      // None of these tags equals VOX(us), so the only line serves as main line and also keeps its
      // own tag. The code is thus written three times below the header. Incomplete tags such as
      // "VOX(" must come out unchanged.
      for (const std::string tag : {"VOX(de)", "V", "VOX", "VOX(", "VOX(fr-CA)", "VOX(abcdefgh)"}) {
        LineGroup group;
        LineEntry entry;
        MakeLineEntry(code + "  && VOX(us)", &entry);
        group.Add(entry, 7);
        MemoryOutput out(c.end);
        EXPECT_TRUE(WriteForTranslation(group, out, {tag, true, false}));
        const std::string expected = Header("7:1") + std::string(c.line_end) + code + "  && VOX()" +
                                     std::string(c.line_end) + code + "  && " + tag +
                                     std::string(c.line_end) + code + "  && VOX(us)" +
                                     std::string(c.line_end);
        EXPECT_EQ(out.Contents(), expected) << "code " << code_size << " tag " << tag;
      }
    }
  }
}

// Groups of the most lines, each near the longest, one after another: more
// bytes a group than are asked of the sink at once, and more groups than its
// buffer holds. Every line as written one by one.
TEST(WriteForTranslation, LargeGroupsAfterOneAnother) {
  const struct {
    LineEnd end;
    std::string_view line_end;
  } cases[] = {{LineEnd::kCrLf, "\r\n"}, {LineEnd::kLf, "\n"}};
  for (const auto& c : cases) {
    // One output for all 16 groups, so that its buffer fills up and is flushed at different places
    // within a group.
    MemoryOutput out(c.end);
    std::string expected;
    uint64_t first = 1;
    for (uint32_t g = 0; g < 16; ++g) {
      LineGroup group;
      LineEntry entry;
      std::vector<std::string> codes;
      for (uint32_t i = 0; i < LineGroup::kCapacity; ++i) {
        // Lengths from 150 to 199 and a tag of its own on each line.
        std::string code =
            "? '" + std::string(146 + (g * 7 + i) % 50, static_cast<char>('a' + i % 26)) + "'";
        const std::string tag = "VOX(t" + std::to_string(i) + ")";
        MakeLineEntry(code + "  && " + tag, &entry);
        group.Add(entry, first + i);
        codes.push_back(code + "  && " + tag);
      }
      // No line is tagged VOX(xx), so the first line becomes the main line and is repeated under
      // its own tag. Odd groups add the neutral copy, which makes 103 lines instead of 102 and
      // shifts the groups after them.
      EXPECT_TRUE(WriteForTranslation(group, out, {"VOX(xx)", g % 2 == 1, false}));
      expected += Header(std::to_string(first) + ":100") + std::string(c.line_end);
      // The filler consists of letters only, so the first "  && " is where the annotation begins.
      const std::string main_code = codes[0].substr(0, codes[0].find("  && "));
      if (g % 2 == 1) expected += main_code + "  && VOX()" + std::string(c.line_end);
      expected += main_code + "  && VOX(xx)" + std::string(c.line_end);
      for (const std::string& line : codes) expected += line + std::string(c.line_end);
      // First lines run from 1 to 15001, so the header is also built with numbers of different
      // lengths.
      first += 1000;
    }
    EXPECT_EQ(out.Contents(), expected);
  }
}

}  // namespace
}  // namespace vox
