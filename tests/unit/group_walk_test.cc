// The one walk through a source by a group rule: what it hands out, in
// which order, with which line numbers.
#include "group_walk.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "line_reader.h"
#include "memory_file.h"

namespace vox {
namespace {

using test::MemoryFile;

// Each item as "kind number: what": a line's text, a group's tags.
std::vector<std::string> Walk(const std::string& source, GroupRule rule,
                              uint64_t* lines = nullptr) {
  MemoryFile file(source);
  LineReader reader(RealDisk(), file.fd());
  auto group = std::make_unique<LineGroup>();
  GroupWalk walk(reader, *group, rule);
  std::vector<std::string> items;
  for (;;) {
    const WalkItem item = walk.Next();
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
        for (uint32_t i = 0; i < group->count(); ++i)
          tags += std::string(group->entry(i).tag) + " ";
        if (item == WalkItem::kOverflow) {
          items.push_back("overflow " + shown + std::to_string(group->count()) + " " +
                          std::string(walk.entry().tag));
          continue;
        }
        items.push_back("group " + shown + tags + (walk.cut_short() ? "cut" : ""));
        continue;
      }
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
    std::vector<std::string> full = source;
    full.push_back("y");
    const std::vector<std::string> items = Walk(Lf(full), rule);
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
  ASSERT_EQ(group->count(), 1u);
  EXPECT_EQ(group->entry(0).text, "? 'c'  && VOX(fr)");
  EXPECT_EQ(group->entry(0).tag, "VOX(fr)");
  EXPECT_EQ(walk.Next(), WalkItem::kPlain);
  EXPECT_EQ(walk.line(), "x");
}

}  // namespace
}  // namespace vox
