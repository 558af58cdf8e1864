// VOXrep finds a text string by its apostrophe or double quote wherever the
// character stands in the line, and takes no other byte for one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_process.h"
#include "temp_dir.h"

namespace vox {
namespace {

using test::RunOptions;
using test::RunProcess;
using test::RunResult;
using test::TempDir;

// The first-line numbers of the group headers, the end marker left out.
std::vector<int> GroupLines(const std::string& out) {
  std::vector<int> lines;
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find("\r\n", start);
    if (end == std::string::npos) end = out.size();
    const std::string line = out.substr(start, end - start);
    start = end + 2;
    if (line.rfind("[]-", 0) != 0) continue;
    const int first = std::stoi(line.substr(line.rfind('[') + 1));
    if (first != 0) lines.push_back(first);
  }
  return lines;
}

TEST(RepStringLinesTest, QuoteAtEveryPositionAndNoOtherByte) {
  // Bytes that differ from "'" or "\"" in one bit, and the same with the top bit.
  const std::string near_misses = "&%#!\x07\x02\xA7\xA2 ";
  std::string source;
  std::vector<int> expected;
  int line_number = 0;
  auto add = [&](const std::string& code, bool quoted) {
    source += code + "  && VOX(us)\r\n";
    source += "x := 1\r\n";
    if (quoted) expected.push_back(line_number + 1);
    line_number += 2;
  };
  for (size_t length = 1; length <= 25; ++length) {
    for (size_t pos = 0; pos < length; ++pos) {
      for (char quote : {'\'', '"'}) {
        std::string code(length, 'y');
        code[pos] = quote;
        add(code, true);
      }
      for (char miss : near_misses) {
        std::string code(length, 'y');
        code[pos] = miss;
        add(code, false);
      }
    }
  }
  TempDir dir;
  dir.Write("Q.PRG", source);
  RunOptions options;
  options.cwd = dir.path();
  const RunResult r = RunProcess(VOXREP_PATH, {"Q.PRG"}, options);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(GroupLines(r.out), expected);
}

}  // namespace
}  // namespace vox
