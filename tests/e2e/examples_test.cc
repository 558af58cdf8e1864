// The bundled example project and its Italian translation file, run through
// the four programs: the translation file must be what VOXrep extracts, and
// the road extract, apply, switch, switch back, list must hold together.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "run_process.h"
#include "skip_on_windows.h"
#include "temp_dir.h"

namespace vox {
namespace {

using test::ReadFile;
using test::RunOptions;
using test::RunProcess;
using test::RunResult;
using test::TempDir;

const std::vector<std::string> kSources = {"CUSTEDIT.PRG", "MAIN.PRG", "MESSAGES.CH",
                                           "REPORTS.PRG"};
const std::vector<std::string> kPatterns = {"*.PRG", "*.CH"};
constexpr std::string_view kItTag = "  && VOX(it)";

std::string Example(std::string_view name) {
  return ReadFile(std::string(VOX_SOURCE_DIR) + "/examples/" + std::string(name));
}

// The lines of a CR LF text, without their line ends.
std::vector<std::string> CrLfLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

bool EndsWith(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

bool IsItGroupLine(std::string_view line) {
  return EndsWith(line, kItTag) && line.substr(0, 4) != "*==>";
}

class Examples : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const std::string& name : kSources) dir_.Write(name, Example(name));
    dir_.Write("it.vox", Example("it.vox"));
  }

  RunResult Run(const char* program, std::vector<std::string> args) {
    RunOptions options;
    options.cwd = dir_.path();
    return RunProcess(program, args, options);
  }

  RunResult RunOnProject(const char* program, std::string_view tag) {
    std::vector<std::string> args = kPatterns;
    args.emplace_back(tag);
    return Run(program, args);
  }

  std::vector<std::string> Snapshot() const {
    std::vector<std::string> contents;
    for (const std::string& name : kSources) contents.push_back(dir_.Read(name));
    return contents;
  }

  TempDir dir_;
};

TEST_F(Examples, SourcesAreCrLfTextWithShortLines) {
  for (const std::string& name : kSources) {
    SCOPED_TRACE(name);
    const std::string text = Example(name);
    ASSERT_TRUE(EndsWith(text, "\r\n"));
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n') {
        EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << "LF without CR at " << i;
      }
      if (text[i] == '\r') {
        EXPECT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "CR without LF at " << i;
      }
    }
    for (const std::string& line : CrLfLines(text)) EXPECT_LT(line.size(), 200u) << line;
  }
}

// it.vox is VOXrep's output with only the VOX(it) group lines translated.
TEST_F(Examples, TranslationFileIsTheExtractionWithItalianFilledIn) {
  const RunResult r = RunOnProject(VOXREP_PATH, "VOX(it)");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::vector<std::string> extracted = CrLfLines(r.out);
  const std::vector<std::string> bundled = CrLfLines(Example("it.vox"));
  ASSERT_EQ(extracted.size(), bundled.size());
  size_t translated = 0;
  for (size_t i = 0; i < bundled.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(i + 1));
    if (IsItGroupLine(bundled[i])) {
      EXPECT_TRUE(IsItGroupLine(extracted[i])) << extracted[i];
      if (bundled[i] != extracted[i]) ++translated;
    } else {
      EXPECT_EQ(bundled[i], extracted[i]);
    }
  }
  EXPECT_GT(translated, 0u);
}

TEST_F(Examples, ApplySwitchAndListHoldTogether) {
  const std::vector<std::string> original = Snapshot();
  const RunResult us_listing = RunOnProject(VOXCLEAN_PATH, "VOX(us)");
  ASSERT_EQ(us_listing.exit_code, 0) << us_listing.err;

  // Applied with English active: backups hold the originals, and the English
  // listing is unchanged, since the Italian lines are all commented out.
  RunResult r = Run(VOXAPPLY_PATH, {"it.vox", "VOX(us)"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  for (size_t i = 0; i < kSources.size(); ++i) {
    const std::string backup = kSources[i].substr(0, kSources[i].find('.')) + ".bak";
    EXPECT_EQ(dir_.Read(backup), original[i]) << backup;
    EXPECT_NE(dir_.Read(kSources[i]), original[i]) << kSources[i];
  }
  EXPECT_EQ(RunOnProject(VOXCLEAN_PATH, "VOX(us)").out, us_listing.out);
  const std::vector<std::string> applied = Snapshot();

  // Every group now has an Italian line: nothing is left to translate.
  r = Run(VOXREP_PATH, {"*.PRG", "*.CH", "VOX(it)", "/NEW"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  for (const std::string& line : CrLfLines(r.out)) EXPECT_NE(line.substr(0, 2), "[]") << line;

  // To Italian and back: the same bytes as after applying.
  r = RunOnProject(VOXSWAP_PATH, "VOX(it)");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(Snapshot(), applied);
  r = RunOnProject(VOXSWAP_PATH, "VOX(us)");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(Snapshot(), applied);

  // The Italian listing holds every Italian line of the translation file as
  // it was translated, and no annotation.
  const RunResult it_listing = RunOnProject(VOXCLEAN_PATH, "VOX(it)");
  ASSERT_EQ(it_listing.exit_code, 0) << it_listing.err;
  EXPECT_EQ(it_listing.out.find("VOX("), std::string::npos);
  const std::vector<std::string> listed = CrLfLines(it_listing.out);
  for (const std::string& line : CrLfLines(Example("it.vox"))) {
    if (!IsItGroupLine(line)) continue;
    const std::string code = line.substr(0, line.size() - kItTag.size());
    EXPECT_NE(std::find(listed.begin(), listed.end(), code), listed.end()) << code;
  }
}

TEST_F(Examples, DemoScriptRunsTheWholeRoad) {
  VOX_SKIP_ON_WINDOWS(
      "the demo is a shell script; tests/windows/compare_example.sh runs the road on Windows");
  const std::string bin = std::string(VOXREP_PATH).substr(0, std::string(VOXREP_PATH).rfind('/'));
  const RunResult r =
      RunProcess("/bin/bash", {std::string(VOX_SOURCE_DIR) + "/examples/demo.sh", bin});
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Every source is again byte for byte"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace vox
