/*
 * Checks the small text helpers: case mapping in code page 437, tag comparison, the measuring of
 * indentation and the cutting of tags. Many inputs lie around four, eight and sixteen bytes, where
 * code that takes several bytes at once changes its path.
 */
#include "text.h"

#include <gtest/gtest.h>

namespace vox {
namespace {

TEST(CaseMapping, AsciiAndTheFiveAccentedPairs) {
  EXPECT_EQ(UpCaseCp437("abz ABZ 09"), "ABZ ABZ 09");
  EXPECT_EQ(LowCaseCp437("ABZ abz 09"), "abz abz 09");
  // The strings pair up by position, \x81 with \x9A and so on. The distances differ (0x19, 0x0E,
  // 0x0A, 0x05, 0x01), so no fixed offset like the 0x20 of ASCII would do.
  const std::string lower = "\x81\x82\x84\x94\xA4";
  const std::string upper = "\x9A\x90\x8E\x99\xA5";
  EXPECT_EQ(UpCaseCp437(lower), upper);
  EXPECT_EQ(LowCaseCp437(upper), lower);
}

TEST(CaseMapping, EveryOtherByteIsUnchanged) {
  const std::string lower = "\x81\x82\x84\x94\xA4";
  const std::string upper = "\x9A\x90\x8E\x99\xA5";
  for (int i = 0; i < 256; ++i) {
    // From 128 on the value is negative where char is signed, so the mapping must cope with that
    // too.
    const char c = static_cast<char>(i);
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool pair = lower.find(c) != std::string::npos || upper.find(c) != std::string::npos;
    if (letter || pair) continue;
    EXPECT_EQ(UpCaseCp437(c), c) << i;
    EXPECT_EQ(LowCaseCp437(c), c) << i;
  }
  EXPECT_EQ(UpCaseCp437("\xE1"), "\xE1");  // sharp s has no upper case here
}

TEST(CaseMapping, KeepsLengthAndNulBytes) {
  // The explicit length is needed: built from the literal alone, the string would end before the
  // NUL.
  const std::string s("a\0b", 3);
  EXPECT_EQ(UpCaseCp437(s), std::string("A\0B", 3));
}

// Equal and unequal tags of every length around the four to eight that are
// compared by words, differing at the first, a middle and the last place.
TEST(SameTag, Table) {
  // The last two rows have twenty characters, as many as CutTag keeps; the unequal pair differs at
  // the twelfth.
  const struct {
    std::string_view a;
    std::string_view b;
    bool same;
  } cases[] = {
      {"", "", true},
      {"V", "V", true},
      {"V", "W", false},
      {"VOX", "VOY", false},
      {"VOX", "WOX", false},
      {"VOX(", "VOX(", true},
      {"VOX(", "VOX)", false},
      {"VOX(", "WOX(", false},
      {"VOX()", "VOX()", true},
      {"VOX()", "VOX(]", false},
      {"VOX()", "VOY()", false},
      {"VOX(d)", "VOX(e)", false},
      {"VOX(de)", "VOX(de)", true},
      {"VOX(de)", "VOX(dE)", false},
      {"VOX(de)", "VOX(ed)", false},
      {"VOX(de)", "VOX(de]", false},
      {"VOX(de)", "XOX(de)", false},
      {"VOX(de)", "VOX(d)", false},
      {"VOX(abc)", "VOX(abc)", true},
      {"VOX(abc)", "VOX(abd)", false},
      {"VOX(abc)", "VOX(bbc)", false},
      {"VOX(abcd)", "VOX(abcd)", true},
      {"VOX(abcd)", "VOX(abce)", false},
      {"VOX(abcd)", "VOX(xbcd)", false},
      {"VOX(abcdefghijklmno)", "VOX(abcdefghijklmno)", true},
      {"VOX(abcdefghijklmno)", "VOX(abcdefgxijklmno)", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SameTag(c.a, c.b), c.same) << c.a << " " << c.b;
    // Asked both ways round, since a comparison that trusts the length of one side could take
    // "VOX(d)" and "VOX(de)" differently.
    EXPECT_EQ(SameTag(c.b, c.a), c.same) << c.b << " " << c.a;
  }
}

// Only blanks count, and a tab ends them. The last row has blanks after the x within the first
// eight bytes, which must not be added to the 3.
TEST(LeadingSpaces, Table) {
  const struct {
    const char* text;
    size_t blanks;
  } cases[] = {{"", 0},
               {"   ", 3},
               {"  && ", 2},
               {"x", 0},
               {"\tx", 0},
               {" \t", 1},
               // Around the eight that are looked at together.
               {"       x", 7},
               {"        ", 8},
               {"        x", 8},
               {"         ", 9},
               {"         x", 9},
               {"               x", 15},
               {"                ", 16},
               {"                 \t", 17},
               {"   x            ", 3}};
  for (const auto& c : cases) EXPECT_EQ(LeadingSpaces(c.text), c.blanks) << '"' << c.text << '"';
}

// A tab counts as one character, not as a column width: nine blanks, a tab and two blanks give 12.
// Other white space such as \v ends the indentation.
TEST(LeadingBlanksAndTabs, Table) {
  const struct {
    const char* text;
    size_t indentation;
  } cases[] = {{"", 0},
               {"x", 0},
               {"\tx", 1},
               {" \t x", 3},
               {"\t\t", 2},
               {"  && ", 2},
               {"x \t", 0},
               // A tab after the eight blanks that are looked at together.
               {"        \tx", 9},
               {"         \t  x", 12},
               {"\t        x", 9},
               {"\v x", 0}};
  for (const auto& c : cases)
    EXPECT_EQ(LeadingBlanksAndTabs(c.text), c.indentation) << '"' << c.text << '"';
}

TEST(CutTag, KeepsTwentyCharacters) {
  // The tag has 4 + 16 + 1 = 21 characters, so the cut takes its closing bracket.
  EXPECT_EQ(CutTag("VOX(abcdefghijklmnop)"), "VOX(abcdefghijklmnop");
  EXPECT_EQ(CutTag("VOX(de)"), "VOX(de)");
}

}  // namespace
}  // namespace vox
