/*
 * Table tests for the routines that take one source line apart: blanks, comment markers, the last
 * `&&` annotation with its language tag, and the split that combines these steps. Positions count
 * from 1, and only the space character passes as a blank, so a tab counts as content.
 */
#include "source_line.h"

#include <gtest/gtest.h>

#include "line_group.h"

namespace vox {
namespace {

TEST(IsBlankLine, OnlyTheSpaceIsBlank) {
  EXPECT_TRUE(IsBlankLine(""));
  EXPECT_TRUE(IsBlankLine("   "));
  EXPECT_FALSE(IsBlankLine(" x "));
  EXPECT_FALSE(IsBlankLine("\t"));
}

TEST(TrimRight, Table) {
  EXPECT_EQ(TrimRight("ab  "), "ab");
  EXPECT_EQ(TrimRight(" a b "), " a b");
  EXPECT_EQ(TrimRight(""), "");
  // A line of nothing but blanks comes back whole; blanks are cut only behind some other
  // character.
  EXPECT_EQ(TrimRight("   "), "   ");
  EXPECT_EQ(TrimRight("a\t "), "a\t");
}

TEST(FindCommentMarker, Table) {
  const struct {
    const char* text;
    bool found;
    size_t position;
  } cases[] = {
      {"   * x", true, 4}, {"&&x", true, 1},   {"  &", false, 0},
      {"x * y", false, 0}, {"", false, 0},     {"   ", false, 0},
      {"*", true, 1},      {" & &", false, 0}, {"\t*", false, 0},
  };
  for (const auto& c : cases) {
    size_t position = 99;
    EXPECT_EQ(FindCommentMarker(c.text, &position), c.found) << c.text;
    // On a miss the position keeps the 99 stored before the call.
    EXPECT_EQ(position, c.found ? c.position : 99) << c.text;
  }
}

// The `)` must fall within 20 characters counted from the first `&` of the pair. A 13-character
// code right behind `&&` gives 2 + 18 = 20 and is found; one blank more makes 21 and it is not. Of
// several annotations the last one wins, and its tag comes back in lower case, accented letters
// included.
TEST(FindAnnotation, Table) {
  const struct {
    const char* text;
    bool found;
    size_t position;
    const char* tag;
  } cases[] = {
      {"? 1  && VOX(DE)", true, 6, "VOX(de)"},
      {"? 1 && vox(De)", true, 5, "VOX(de)"},
      {"? 1 && VOX()", true, 5, "VOX()"},
      {"? 1 && VOX(de", false, 0, ""},
      {"? 1 && a) VOX(de)", false, 0, ""},
      {"? 1 && some long remark VOX(de)", false, 0, ""},
      {"? 1 && VOX(us) && VOX(de)", true, 16, "VOX(de)"},
      {"&&&VOX(x)", true, 2, "VOX(x)"},             // the last two of "&&&"
      {"&&VOX(fr)", true, 1, "VOX(fr)"},            // a pair at the very start
      {"x &&12345678VOX(ab)", true, 3, "VOX(ab)"},  // ")" is the 17th of the 20
      {"x &&1234567890123VOX(a)", false, 0, ""},    // ")" is the 21st character
      {"x &&VOX(abcdefghijklm)", true, 3, "VOX(abcdefghijklm)"},
      {"x && VOX(abcdefghijklm)", false, 0, ""},  // a 13-character code after a blank
      {"x && VOX(\x8E\x99)", true, 3, "VOX(\x84\x94)"},
      {"no annotation", false, 0, ""},
      {"&", false, 0, ""},
  };
  for (const auto& c : cases) {
    size_t position = 99;
    LanguageTag tag = "junk";
    EXPECT_EQ(FindAnnotation(c.text, &position, &tag), c.found) << c.text;
    // Unlike in FindCommentMarker, a miss here overwrites both outputs, with 0 and an empty tag.
    EXPECT_EQ(position, c.position) << c.text;
    EXPECT_EQ(tag, c.tag) << c.text;
  }
}

// Written anew as code, "  && " and tag, a line keeps its text only when
// nothing but blanks stands after the tag's ")" and between "&&" and "VOX(".
TEST(AnnotationHidesText, Table) {
  const struct {
    const char* line;
    // False too for a line without an annotation, such as `? a && b`: there is no tag for text to
    // stand behind.
    bool hides;
  } cases[] = {
      {"? 'x'  && VOX(us)", false},
      {"? 'x'&&VOX(us)", false},
      {"? 'x'  &&   vox(US)   ", false},
      {"* ? 'x'  && VOX(de)", false},
      {"? 'x'  && VOX()", false},
      {"? 'x'", false},
      {"? a && b", false},
      {"? 'x'  && VOX(us) checked", true},
      {"? 'x'  && VOX(us)!", true},
      {"? \"Type && VOX(de) to tag\"", true},
      {"? 'x'  && see VOX(us)", true},
      {"? 'x'  && VOX() note", true},
      {"? 'x'  && VOX(us)\t", true},
  };
  for (const auto& c : cases) EXPECT_EQ(AnnotationHidesText(c.line), c.hides) << c.line;
}

// The marker is replaced by as many blanks, so the columns stay: `&& note` gives three blanks and
// `note`. At most two blanks before the annotation are cut with it, so three before `&&` leave one
// on the code.
TEST(SplitSourceLine, Table) {
  const struct {
    const char* line;
    const char* code;
    bool commented;
    const char* tag;
  } cases[] = {
      {"   ? 'Hello'  && VOX(us)", "   ? 'Hello'", false, "VOX(us)"},
      {"*  ? 'Hallo'   && VOX(DE)", "   ? 'Hallo' ", true, "VOX(de)"},
      {"&& note", "   note", true, ""},
      {"? x  && remark", "? x  && remark", false, ""},
      {"*? 'Hallo'  && VOX(de)", " ? 'Hallo'", true, "VOX(de)"},
      {"? 'x'&&VOX(us)", "? 'x'", false, "VOX(us)"},
      {"  && VOX(de)", "     VOX(de)", true, ""},  // the marker is blanked; no annotation remains
      {"&&VOX(de) && VOX(fr)", "  VOX(de)", true, "VOX(fr)"},
      {"  x && VOX()", "  x", false, "VOX()"},
      {"", "", false, ""},
  };
  for (const auto& c : cases) {
    std::string code = "junk";
    // Starting from the opposite value makes a call that never sets the flag fail.
    bool commented = !c.commented;
    LanguageTag tag = "junk";
    SplitSourceLine(c.line, &code, &commented, &tag);
    EXPECT_EQ(code, c.code) << c.line;
    EXPECT_EQ(commented, c.commented) << c.line;
    EXPECT_EQ(tag, c.tag) << c.line;
  }
}

}  // namespace
}  // namespace vox
