// --help and --version in all four programs: the usage screen or the
// version on standard output, exit code 0, beside the help switches of old
// (-h, /h, -?, /?), which show the usage screen on the console. Nothing else
// of the command line is acted on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform.h"
#include "run_process.h"
#include "temp_dir.h"

namespace vox {
namespace {

using test::RunIn;
using test::RunResult;
using test::TempDir;
using Names = std::vector<std::string>;

struct Program {
  const char* name;
  const char* path;
};

constexpr Program kPrograms[] = {
    {"VOXrep", VOXREP_PATH},
    {"VOXapply", VOXAPPLY_PATH},
    {"VOXswap", VOXSWAP_PATH},
    {"VOXclean", VOXCLEAN_PATH},
};

constexpr char kSource[] = "? 'Hi'  && VOX(us)\r\n*? 'Hallo'  && VOX(de)\r\n";

// Standard output with the console's line ends made "\n", as the runner
// does for standard error.
std::string WithLf(std::string text) {
  if (!kConsoleCrLf) return text;
  std::string lf;
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lf += text[i];
  return lf;
}

TEST(UsualSwitches, HelpShowsTheUsageScreenOnStandardOutput) {
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(program.name);
    TempDir dir;
    const RunResult old_help = RunIn(program.path, {"-h"}, dir);
    ASSERT_EQ(old_help.exit_code, 0);
    ASSERT_EQ(old_help.err.rfind(std::string(program.name) + " v", 0), 0u) << old_help.err;
    for (const Names& args :
         {Names{"--help"}, Names{"--HELP"}, Names{"A.PRG", "--help", "VOX(de)"}}) {
      SCOPED_TRACE(::testing::PrintToString(args));
      dir.Write("A.PRG", kSource);
      const RunResult r = RunIn(program.path, args, dir);
      EXPECT_EQ(r.exit_code, 0);
      EXPECT_EQ(WithLf(r.out), old_help.err);
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(dir.Read("A.PRG"), kSource);
      EXPECT_EQ(dir.List(), Names{"A.PRG"});
    }
  }
}

TEST(UsualSwitches, VersionShowsNameVersionAndLicence) {
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(program.name);
    const std::string want = std::string(program.name) +
                             " " VOX_VERSION
                             "\nCopyright (c) 2026 the VOX authors, under the MIT licence\n";
    for (const Names& args : {Names{"--version"}, Names{"A.PRG", "VOX(de)", "--Version"}}) {
      SCOPED_TRACE(::testing::PrintToString(args));
      TempDir dir;
      dir.Write("A.PRG", kSource);
      const RunResult r = RunIn(program.path, args, dir);
      EXPECT_EQ(r.exit_code, 0);
      EXPECT_EQ(WithLf(r.out), want);
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(dir.Read("A.PRG"), kSource);
      EXPECT_EQ(dir.List(), Names{"A.PRG"});
    }
  }
}

// The first parameter that decides wins, as among the old switches: a bad
// language parameter before --help is a command-line error, and --help
// before --version shows the usage screen.
TEST(UsualSwitches, FirstDecidingParameterWins) {
  TempDir dir;
  const RunResult bad_language = RunIn(VOXSWAP_PATH, {"VOX()", "--help"}, dir);
  EXPECT_EQ(bad_language.exit_code, 2);
  EXPECT_EQ(bad_language.out, "");
  EXPECT_EQ(bad_language.err.rfind("VOX(): ERROR in language parameter", 0), 0u);

  const RunResult help_first = RunIn(VOXREP_PATH, {"--help", "--version"}, dir);
  EXPECT_EQ(help_first.exit_code, 0);
  EXPECT_EQ(WithLf(help_first.out).rfind("VOXrep v1.2\n", 0), 0u) << help_first.out;

  const RunResult version_first = RunIn(VOXREP_PATH, {"--version", "/?"}, dir);
  EXPECT_EQ(version_first.exit_code, 0);
  EXPECT_EQ(WithLf(version_first.out).rfind("VOXrep " VOX_VERSION "\n", 0), 0u);
  EXPECT_EQ(version_first.err, "");
}

}  // namespace
}  // namespace vox
