// The strings of a group's main line that PO files carry, and which line is
// the main one.
#include "po_strings.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace vox {
namespace {

// The quotes pair by kind, so the ' in "it's" does not end that string. A quote with no partner
// yields nothing: ? 'a' + "b gives just a. A doubled quote is no escape, so four " in a row are
// two empty strings.
TEST(FindStrings, Cases) {
  const struct {
    std::string_view code;
    std::vector<std::string_view> texts;
  } cases[] = {
      {"? 'Hello'", {"Hello"}},
      {"@ 1, 2 SAY \"Name\" GET c PICTURE \"@!\"", {"Name", "@!"}},
      {"? \"it's\" + 'say \"hi\"'", {"it's", "say \"hi\""}},
      {"? ''", {""}},
      {"x := 1", {}},
      {"? 'open", {}},
      {"? 'a' + \"b", {"a"}},
      {"? \"\"\"\"", {"", ""}},
  };
  for (const auto& c : cases) {
    std::vector<QuotedString> found;
    FindStrings(c.code, &found);
    std::vector<std::string_view> texts;
    for (const QuotedString& s : found) {
      texts.push_back(s.TextIn(c.code));
      // open and close are the positions of the quotes themselves and the text lies between them:
      // for ? '' they are 2 and 3, and the text is empty.
      EXPECT_EQ(c.code[s.open], s.quote) << c.code;
      EXPECT_EQ(c.code[s.close], s.quote) << c.code;
    }
    EXPECT_EQ(texts, c.texts) << c.code;
  }
}

TEST(MainLineIndex, TheMainLanguageOrTheFirstLine) {
  const struct {
    std::vector<std::string_view> lines;
    // Counts from 0, unlike the line number passed to Add, which starts at 1.
    uint32_t main;
  } cases[] = {
      {{"? 'a'  && VOX(us)", "*? 'b'  && VOX(de)"}, 0},
      {{"? 'b'  && VOX(de)", "*? 'a'  && VOX(us)"}, 1},
      {{"? 'b'  && VOX(de)", "*? 'c'  && VOX(fr)"}, 0},
      {{"? 'a'"}, 0},
  };
  for (const auto& c : cases) {
    LineGroup group;
    for (size_t i = 0; i < c.lines.size(); ++i) {
      LineEntry entry;
      MakeLineEntry(c.lines[i], &entry);
      group.Add(entry, i + 1);
    }
    // With de and fr there is no us line to find, so the answer falls back to 0.
    EXPECT_EQ(MainLineIndex(group, "VOX(us)"), c.main) << c.lines[0];
  }
}

}  // namespace
}  // namespace vox
