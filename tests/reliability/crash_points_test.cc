// A run of VOXswap or VOXapply that stops dead right before its N-th file
// operation, for every N of a clean run: the run goes on in a child process
// that ends itself there with _exit, as abruptly as SIGKILL (no clean-up, no
// flush). After each stop nothing is lost, at most the files of one rewrite
// are left with the temporary prefix, and a rerun completes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "console_capture.h"
#include "faulty_disk.h"
#include "nothing_lost.h"
#include "recording_disk.h"
#include "scenarios.h"
#include "temp_dir.h"
#include "tree.h"

namespace vox::reliability {
namespace {

using test::Difference;
using test::Plant;
using test::Snapshot;
using test::TempDir;
using test::TemporaryFiles;
using test::Tree;

constexpr int kStopped = 77;  // the child's exit code when it stopped itself

Disk& BaseDisk(bool hard_links) {
  static LinklessDisk linkless(RealDisk());
  return hard_links ? RealDisk() : linkless;
}

struct RunEnd {
  int exit_code = -1;
  std::string console;
  uint64_t operations = 0;
};

// A complete run over the tree in `dir`, in this process.
RunEnd RunComplete(const Scenario& s, const std::string& dir, bool hard_links) {
  InDirectory in(dir);
  FaultyDisk counting(BaseDisk(hard_links));
  ConsoleCapture capture;
  RunEnd run;
  run.exit_code = s.run(counting, s.args);
  run.console = capture.Finish();
  run.operations = counting.operations();
  return run;
}

// Runs the scenario over `dir` in a child that stops right before its n-th
// operation; false when the run ended before it got there.
bool StopBefore(const Scenario& s, const std::string& dir, bool hard_links, uint64_t n) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 2);
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    FaultyDisk disk(BaseDisk(hard_links));
    const FaultyDisk* self = &disk;
    disk.FailWhen(
        [self, n](DiskOp, const std::string&) {
          if (self->operations() == n) ::_exit(kStopped);
          return false;
        },
        EIO);
    ::_exit(s.run(disk, s.args));
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == kStopped;
}

class CrashPoints : public ::testing::TestWithParam<Variant> {};

TEST_P(CrashPoints, StopBeforeEveryOperationLosesNothingAndRerunCompletes) {
  const Scenario s = GetParam().scenario();
  const bool links = GetParam().hard_links;

  // The clean run, and one more over its result: what a rerun makes of a
  // source that the stopped run had completed.
  TempDir clean_dir;
  Plant(clean_dir.path(), s.tree);
  const RunEnd clean = RunComplete(s, clean_dir.path(), links);
  ASSERT_EQ(clean.exit_code, 0) << clean.console;
  const Tree after = Snapshot(clean_dir.path());
  ASSERT_EQ(RunComplete(s, clean_dir.path(), links).exit_code, 0);
  const Tree twice = Snapshot(clean_dir.path());
  const RewriteStates states{s.tree, after, s.backups};

  int with_leftovers = 0;
  for (uint64_t n = 1; n <= clean.operations; ++n) {
    SCOPED_TRACE("stopped before operation " + std::to_string(n) + " of " +
                 std::to_string(clean.operations));
    TempDir dir;
    Plant(dir.path(), s.tree);
    ASSERT_TRUE(StopBefore(s, dir.path(), links, n));
    const Tree now = Snapshot(dir.path());
    ASSERT_EQ(CheckNothingLost(states, now, /*temporaries_allowed=*/true), "");
    const std::vector<std::string> leftovers = TemporaryFiles(now);
    EXPECT_LE(leftovers.size(), 2u);
    with_leftovers += !leftovers.empty();

    const RunEnd rerun = RunComplete(s, dir.path(), links);
    EXPECT_EQ(rerun.exit_code, 0);
    EXPECT_EQ(rerun.console, "");
    Tree expected = now;
    for (const auto& [backup, sources] : s.backups) {
      for (const std::string& source : sources)
        expected[source] =
            now.at(source) == s.tree.at(source) ? after.at(source) : twice.at(source);
    }
    const Tree result = Snapshot(dir.path());
    for (const auto& [backup, sources] : s.backups) {
      // The previous content of the sharer rewritten last; any sharer will do here.
      bool one_of_them = false;
      bool rewritten = false;
      for (const std::string& source : sources) {
        one_of_them =
            one_of_them || (result.contains(backup) && result.at(backup) == now.at(source));
        rewritten = rewritten || !(result.at(source) == now.at(source));
      }
      if (rewritten) {
        EXPECT_TRUE(one_of_them) << backup << " holds no source's content before the rerun";
      } else {
        // Sources whose content stays are not rewritten: their backup stays too.
        EXPECT_EQ(result.contains(backup), now.contains(backup)) << backup;
        if (now.contains(backup) && result.contains(backup)) {
          EXPECT_TRUE(result.at(backup) == now.at(backup)) << backup << " changed";
        }
      }
      expected.erase(backup);
    }
    Tree compared = result;
    for (const auto& [backup, sources] : s.backups) compared.erase(backup);
    ASSERT_TRUE(compared == expected) << Difference(expected, compared);
  }
  std::printf("%s: stopped before each of %llu operations, %d times with a temporary file left\n",
              GetParam().name, static_cast<unsigned long long>(clean.operations), with_leftovers);
}

INSTANTIATE_TEST_SUITE_P(Programs, CrashPoints, ::testing::ValuesIn(kVariants),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace vox::reliability
