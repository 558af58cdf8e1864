#include "text.h"

#include <gtest/gtest.h>

namespace vox {
namespace {

TEST(CaseMapping, AsciiAndTheFiveAccentedPairs) {
  EXPECT_EQ(UpCaseCp437("abz ABZ 09"), "ABZ ABZ 09");
  EXPECT_EQ(LowCaseCp437("ABZ abz 09"), "abz abz 09");
  const std::string lower = "\x81\x82\x84\x94\xA4";
  const std::string upper = "\x9A\x90\x8E\x99\xA5";
  EXPECT_EQ(UpCaseCp437(lower), upper);
  EXPECT_EQ(LowCaseCp437(upper), lower);
}

TEST(CaseMapping, EveryOtherByteIsUnchanged) {
  const std::string lower = "\x81\x82\x84\x94\xA4";
  const std::string upper = "\x9A\x90\x8E\x99\xA5";
  for (int i = 0; i < 256; ++i) {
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
  const std::string s("a\0b", 3);
  EXPECT_EQ(UpCaseCp437(s), std::string("A\0B", 3));
}

TEST(LeadingSpaces, Table) {
  const struct {
    const char* text;
    size_t blanks;
  } cases[] = {{"", 0}, {"   ", 3}, {"  && ", 2}, {"x", 0}, {"\tx", 0}, {" \t", 1}};
  for (const auto& c : cases) EXPECT_EQ(LeadingSpaces(c.text), c.blanks) << '"' << c.text << '"';
}

TEST(CutTag, KeepsTwentyCharacters) {
  EXPECT_EQ(CutTag("VOX(abcdefghijklmnop)"), "VOX(abcdefghijklmnop");
  EXPECT_EQ(CutTag("VOX(de)"), "VOX(de)");
}

}  // namespace
}  // namespace vox
