// Faults that fuzzing found in the command line, kept as cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_line.h"
#include "memory_output.h"
#include "source_line.h"
#include "text.h"

namespace vox {
namespace {

// A language parameter is accepted only when its tag, written into a line
// after the separator, is read back from that line: the code may hold no
// "&&" (the annotation is taken from the last "&&" of a line) and no line
// end (it would split the line it is written into).
TEST(FuzzRegressions, LanguageCodeMustReadBackFromAWrittenLine) {
  const struct {
    std::string param;
    bool accepted;
  } cases[] = {
      {"VOX(a&&b)", false},     {"VOX(&&)", false},
      {"VOX(de&&)", false},     {"VOX(de\r)", false},
      {"VOX(\rde)", false},     {"VOX(d\ne)", false},
      {"VOX(ab\xfd\r)", false}, {"VOX(a&b)", true},
      {"VOX(&)", true},         {"VOX(de&)", true},
      {"VOX(&de)", true},       {"VOX(&a&b&c&d&e)", true},  // 12 characters, no two "&" in a row
      {"VOX(d\te)", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.param);
    testing::MemoryOutput console(LineEnd::kLf);
    CommandLine line;
    const ParseOutcome outcome = ParseCommandLine({"a.prg", c.param}, console, &line);
    if (!c.accepted) {
      EXPECT_EQ(outcome, ParseOutcome::kError);
      EXPECT_EQ(console.Contents(), kLanguageError);
      continue;
    }
    ASSERT_EQ(outcome, ParseOutcome::kRun);
    EXPECT_EQ(console.Contents(), "");
    for (const std::string code : {"? 'x'", "*? 'x'", " ? 'x' "}) {
      const std::string written = code + std::string(kSeparator) + line.tag;
      std::string read_code;
      bool commented = false;
      LanguageTag read_tag;
      SplitSourceLine(written, &read_code, &commented, &read_tag);
      EXPECT_EQ(read_tag, line.tag) << written;
    }
  }
}

}  // namespace
}  // namespace vox
