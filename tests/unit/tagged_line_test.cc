#include "tagged_line.h"

#include <gtest/gtest.h>

#include <string>

#include "memory_output.h"

namespace vox {
namespace {

// Tags of every length around the four to eight copied without a call, with
// and without a first character, after lines already in the buffer, in both
// line ends.
TEST(WriteTaggedLine, EveryTagLengthWhole) {
  const std::string tags[] = {"",
                              "V",
                              "VO)",
                              "VOX(",
                              "VOX()",
                              "VOX(d)",
                              "VOX(de)",
                              "VOX(abc)",
                              "VOX(abcd)",
                              "VOX(abcdefg)",
                              "VOX(abcdefghijklmno)"};
  const struct {
    char first;
    std::string code;
  } lines[] = {{0, "   ? 'a'"}, {'*', "  ? 'b'"}, {' ', ""}, {0, ""}};
  for (const LineEnd end : {LineEnd::kCrLf, LineEnd::kLf}) {
    const std::string eol(LineEndText(end));
    test::MemoryOutput out(end);
    std::string expected;
    for (const std::string& tag : tags) {
      for (const auto& line : lines) {
        const std::string text =
            (line.first != 0 ? std::string(1, line.first) : "") + line.code + "  && " + tag;
        EXPECT_EQ(WriteTaggedLine(out.file(), line.first, line.code, tag), text.size()) << text;
        expected += text + eol;
      }
    }
    EXPECT_EQ(out.Contents(), expected);
  }
}

// Every pair of tags of every length, alike or differing in one place: a
// wanted tag matches exactly the same tags, cut as tags are read.
TEST(WantedTag, MatchesExactlyTheSameTag) {
  const std::string tags[] = {"",
                              "V",
                              "VOX(",
                              "VOX()",
                              "VOX(de)",
                              "VOX(dE)",
                              "WOX(de)",
                              "VOY(de)",
                              "VOX(de(",
                              "VOX(abc)",
                              "VOX(abd)",
                              "VOX(abcd)",
                              "VOX(abcdefghijklmno)",
                              "VOX(abcdefghijklmnx)",
                              "VOX(abcdefghijklmno)+more"};
  for (const std::string& wanted : tags) {
    const WantedTag tag(wanted);
    EXPECT_EQ(tag.text(), std::string_view(wanted).substr(0, kTagCapacity));
    for (const std::string& other : tags)
      EXPECT_EQ(tag.Matches(other), wanted.substr(0, kTagCapacity) == other)
          << wanted << " / " << other;
  }
}

}  // namespace
}  // namespace vox
