// Every sample in the README that is marked for checking is what the programs
// really print or leave behind. The samples run in order on a copy of the
// example project:
//   <!-- setup: CMD -->   a shell command run first, its output ignored
//   <!-- sample -->       the next code block holds "$ command" lines, each
//                         followed by its output (standard output and error)
//   <!-- sample FILE -->  the next code block's lines stand, consecutively, in FILE
//   <!-- needs: gettext --> the samples up to the next heading run GNU gettext's
//                         tools; without them they are passed over and the test
//                         is reported skipped
// Bytes are shown as code page 437 characters and without CR.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cp437.h"
#include "gettext_tools.h"
#include "run_process.h"
#include "skip_on_windows.h"
#include "temp_dir.h"

namespace vox {
namespace {

using test::ReadFile;
using test::RunProcess;
using test::TempDir;

std::string AsShown(const std::string& bytes) {
  std::string shown;
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '\r') continue;
    if (b >= 0x80)
      shown += test::Cp437Character(b);
    else
      shown.push_back(c);
  }
  return shown;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::string BinDir() {
  std::string path = VOXSWAP_PATH;
  return path.substr(0, path.rfind('/'));
}

class Readme {
 public:
  Readme() {
    RunShell("cp " + std::string(VOX_SOURCE_DIR) + "/examples/*.PRG " +
             std::string(VOX_SOURCE_DIR) + "/examples/*.CH " + std::string(VOX_SOURCE_DIR) +
             "/examples/it.vox .");
  }

  std::string RunShell(const std::string& command) {
    test::RunOptions options;
    options.cwd = work_.path();
    options.stdin_is_null = true;
    const std::string script =
        "export PATH='" + BinDir() + "':\"$PATH\"; { " + command + "\n} 2>&1";
    return AsShown(RunProcess("/bin/sh", {"-c", script}, options).out);
  }

  void CheckCommands(const std::vector<std::string>& block, size_t line_no) {
    size_t i = 0;
    while (i < block.size()) {
      ASSERT_TRUE(block[i].starts_with("$ ")) << "README line " << line_no + i;
      const std::string command = block[i].substr(2);
      const size_t command_line = line_no + i;
      std::string expected;
      for (++i; i < block.size() && !block[i].starts_with("$ "); ++i) expected += block[i] + "\n";
      EXPECT_EQ(RunShell(command), expected) << "README line " << command_line << ": " << command;
    }
  }

  void CheckExcerpt(const std::string& file, const std::vector<std::string>& block,
                    size_t line_no) {
    std::string excerpt = "\n";
    for (const std::string& line : block) excerpt += line + "\n";
    const std::string content = "\n" + AsShown(ReadFile(work_ / file));
    EXPECT_NE(content.find(excerpt), std::string::npos)
        << "README line " << line_no << ": these lines are not in " << file << ":" << excerpt;
  }

 private:
  TempDir work_;
};

// A code block's fence, also indented inside a list item.
bool IsFence(const std::string& line) {
  return line.compare(std::min(line.find_first_not_of(' '), line.size()), 3, "```") == 0;
}

// "## Title": a heading, not a "#." comment of a PO sample.
bool IsHeading(const std::string& line) {
  const size_t hashes = line.find_first_not_of('#');
  return hashes > 0 && hashes != std::string::npos && line[hashes] == ' ';
}

TEST(Readme, SamplesAreWhatTheProgramsDo) {
  VOX_SKIP_ON_WINDOWS("the samples are shell commands");
  const std::vector<std::string> lines =
      Lines(ReadFile(std::string(VOX_SOURCE_DIR) + "/README.md"));
  Readme readme;
  int samples = 0;
  const bool have_gettext =
      !test::GettextTool("msgfmt").empty() && !test::GettextTool("msgmerge").empty();
  bool passed_over = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    // A mark inside a list item is indented like the item's text.
    const std::string& full = lines[i];
    const std::string line = full.substr(std::min(full.find_first_not_of(' '), full.size()));
    if (line == "<!-- needs: gettext -->" && !have_gettext) {
      while (i + 1 < lines.size() && !IsHeading(lines[i + 1])) ++i;
      passed_over = true;
      continue;
    }
    if (line.starts_with("<!-- setup: ") && line.ends_with(" -->")) {
      readme.RunShell(line.substr(12, line.size() - 12 - 4));
      continue;
    }
    if (!line.starts_with("<!-- sample")) continue;
    const std::string file = line.size() > 16 ? line.substr(12, line.size() - 12 - 4) : "";
    size_t open = i + 1;
    while (open < lines.size() && !IsFence(lines[open])) ++open;
    ASSERT_LT(open, lines.size()) << "README line " << i + 1 << ": no code block after the mark";
    std::vector<std::string> block;
    size_t close = open + 1;
    for (; close < lines.size() && !IsFence(lines[close]); ++close) {
      // Code blocks inside list items are indented; the indentation is not part of the sample.
      const size_t indent = lines[open].find('`');
      block.push_back(lines[close].substr(std::min(indent, lines[close].size())));
    }
    if (file.empty())
      readme.CheckCommands(block, open + 2);
    else
      readme.CheckExcerpt(file, block, open + 2);
    ++samples;
    i = close;
  }
  EXPECT_GT(samples, 0) << "the README marks no sample";
  if (passed_over)
    GTEST_SKIP() << "gettext is not installed (Debian: gettext): the PO samples were not run";
}

}  // namespace
}  // namespace vox
