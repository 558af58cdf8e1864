// VOXswap and VOXapply run in-process on a real tree through a FaultyDisk:
// every single file operation of a clean run is made to fail in turn, with
// several reasons, and every kind of operation is made to fail throughout.
// Whatever fails, the run ends with exit code 1 and a console line, every name
// holds complete old or new content, and no temporary file stays behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "applier.h"
#include "console_capture.h"
#include "faulty_disk.h"
#include "nothing_lost.h"
#include "recording_disk.h"
#include "scenarios.h"
#include "sources.h"
#include "switcher.h"
#include "temp_dir.h"
#include "tree.h"

namespace vox::reliability {
namespace {

using test::Difference;
using test::File;
using test::Plant;
using test::Printable;
using test::Snapshot;
using test::TempDir;
using test::TemporaryFiles;
using test::Tree;

struct Outcome {
  int exit_code = -1;
  std::string console;
  Tree tree;
  uint64_t operations = 0;
  bool fired = false;
  std::vector<std::string> log;  // the operations, numbered from 1
  std::vector<DiskOp> calls;
};

// Fresh copy of the tree, one run through a FaultyDisk set up by `prepare`.
Outcome RunOnce(const Scenario& s, bool hard_links, const std::function<void(FaultyDisk&)>& prepare,
                bool keep_log = false) {
  TempDir dir;
  Plant(dir.path(), s.tree);
  Outcome outcome;
  {
    InDirectory in(dir.path());
    LinklessDisk linkless(RealDisk());
    FaultyDisk faulty(hard_links ? RealDisk() : linkless);
    prepare(faulty);
    RecordingDisk recording(faulty);
    ConsoleCapture capture;
    outcome.exit_code = s.run(recording, s.args);
    outcome.console = capture.Finish();
    outcome.operations = faulty.operations();
    outcome.fired = faulty.fired();
    if (keep_log) {
      for (size_t i = 1; i <= recording.calls().size(); ++i) {
        outcome.log.push_back(recording.Describe(i));
        outcome.calls.push_back(recording.calls()[i - 1].op);
      }
    }
  }
  outcome.tree = Snapshot(dir.path());
  return outcome;
}

// Every console line names the program; there is at least one.
std::string CheckConsole(const std::string& program, const std::string& console) {
  if (console.empty()) return "  no console line\n";
  std::string problems;
  size_t start = 0;
  while (start < console.size()) {
    size_t end = console.find('\n', start);
    if (end == std::string::npos) end = console.size();
    const std::string line = console.substr(start, end - start);
    if (!line.starts_with(program + ": "))
      problems += "  console line \"" + Printable(line) + "\"\n";
    start = end + 1;
  }
  return problems;
}

// What is wrong with the end of a run in which a planned failure struck. A
// failure that the program could work around is fine only when the run then
// did exactly what a clean run does, and said nothing.
std::string Judge(const Scenario& s, const RewriteStates& states, const Outcome& o,
                  bool console_reachable, int* absorbed) {
  if (o.exit_code == 0 && o.console.empty() && o.tree == states.after) {
    ++*absorbed;
    return {};
  }
  std::string problems;
  if (o.exit_code != 1) problems += "  exit code " + std::to_string(o.exit_code) + "\n";
  if (console_reachable) problems += CheckConsole(s.program, o.console);
  problems += CheckNothingLost(states, o.tree, /*temporaries_allowed=*/false);
  if (!problems.empty()) {
    problems += "  console: \"" + Printable(o.console, 400) + "\"\n  tree vs clean run:\n" +
                Difference(states.after, o.tree);
  }
  return problems;
}

// The clean run, checked to do what the fixture means: every source changes
// and every backup gets a source's previous content.
RewriteStates CleanStates(const Scenario& s, bool hard_links, Outcome* clean) {
  *clean = RunOnce(
      s, hard_links, [](FaultyDisk&) {}, /*keep_log=*/true);
  EXPECT_EQ(clean->exit_code, 0) << clean->console;
  EXPECT_EQ(clean->console, "");
  RewriteStates states{s.tree, clean->tree, s.backups};
  for (const auto& [backup, sources] : s.backups) {
    for (const std::string& source : sources) {
      EXPECT_NE(states.before.at(source), states.after.at(source)) << source << " did not change";
    }
    EXPECT_TRUE(states.after.contains(backup)) << backup << " was not made";
  }
  EXPECT_EQ(TemporaryFiles(states.after), std::vector<std::string>{});
  return states;
}

class FaultInjection : public ::testing::TestWithParam<Variant> {};

TEST_P(FaultInjection, CleanRunDoesTheWholeJob) {
  const Scenario s = GetParam().scenario();
  Outcome clean;
  const RewriteStates states = CleanStates(s, GetParam().hard_links, &clean);
  EXPECT_GT(clean.operations, 0u);
  // Without hard links the backups are copies: the same end state.
  if (!GetParam().hard_links) {
    Outcome linked;
    const RewriteStates with_links = CleanStates(s, true, &linked);
    EXPECT_TRUE(with_links.after == states.after) << Difference(with_links.after, states.after);
  }
}

TEST_P(FaultInjection, EveryOperationFailingInTurnLosesNothing) {
  const Scenario s = GetParam().scenario();
  const bool links = GetParam().hard_links;
  Outcome clean;
  const RewriteStates states = CleanStates(s, links, &clean);
  ASSERT_FALSE(HasFailure());

  int absorbed = 0;
  int injected = 0;
  int reported = 0;
  std::set<std::string> worked_around;  // kinds of operation, for the summary
  for (uint64_t n = 1; n <= clean.operations; ++n) {
    for (int error : {EIO, ENOSPC, EACCES}) {
      const Outcome o = RunOnce(s, links, [&](FaultyDisk& disk) { disk.FailNth(n, error); });
      ++injected;
      std::string problems;
      if (!o.fired) problems += "  the planned failure never happened\n";
      const int absorbed_before = absorbed;
      problems += Judge(s, states, o, /*console_reachable=*/true, &absorbed);
      if (absorbed != absorbed_before) worked_around.insert(DiskOpName(clean.calls[n - 1]));
      if (!problems.empty()) {
        ADD_FAILURE() << s.name << ": operation " << n << " of " << clean.operations << " ("
                      << clean.log[n - 1] << ") failing with " << std::strerror(error) << ":\n"
                      << problems;
        if (++reported == 8) return;
      }
    }
  }
  std::string kinds;
  for (const std::string& kind : worked_around) kinds += " " + kind;
  std::printf("%s: %d failures injected over %llu operations, %d worked around (%s)\n",
              GetParam().name, injected, static_cast<unsigned long long>(clean.operations),
              absorbed, kinds.c_str());
}

const DiskOp kAllOps[] = {
    DiskOp::kOpenRead,    DiskOp::kCreateExclusive, DiskOp::kRead,
    DiskOp::kReadAt,      DiskOp::kWrite,           DiskOp::kClose,
    DiskOp::kStat,        DiskOp::kLinkStat,        DiskOp::kFdStat,
    DiskOp::kReadLink,    DiskOp::kListDirectory,   DiskOp::kLink,
    DiskOp::kRename,      DiskOp::kUnlink,          DiskOp::kChangeMode,
    DiskOp::kChangeOwner, DiskOp::kAccess,          DiskOp::kLock,
};

TEST_P(FaultInjection, EveryOperationOfOneKindFailingLosesNothing) {
  const Scenario s = GetParam().scenario();
  const bool links = GetParam().hard_links;
  Outcome clean;
  const RewriteStates states = CleanStates(s, links, &clean);
  ASSERT_FALSE(HasFailure());

  for (DiskOp kind : kAllOps) {
    for (int error : {EIO, ENOSPC, EACCES}) {
      const Outcome o = RunOnce(s, links, [&](FaultyDisk& disk) {
        disk.FailWhen([kind](DiskOp op, const std::string&) { return op == kind; }, error);
      });
      int absorbed = 0;
      // A failed write reaches the console's writes as well.
      const std::string problems =
          !o.fired && (o.exit_code != 0 || !(o.tree == states.after))
              ? "  not used, yet the run differs from a clean one\n"
              : Judge(s, states, o, /*console_reachable=*/kind != DiskOp::kWrite, &absorbed);
      EXPECT_EQ(problems, "") << s.name << ": every " << DiskOpName(kind) << " failing with "
                              << std::strerror(error);
    }
  }
}

// The same run once more, over what the first one left: it has nothing to
// change, so it creates, links, renames and removes nothing, and succeeds where
// every such operation would fail (a read-only directory, a full disk, a file
// size limit).
TEST_P(FaultInjection, RunWithNothingToChangeWritesNothing) {
  Scenario s = GetParam().scenario();
  const bool links = GetParam().hard_links;
  Outcome clean;
  const RewriteStates states = CleanStates(s, links, &clean);
  ASSERT_FALSE(HasFailure());
  s.tree = states.after;
  for (int error : {EROFS, ENOSPC, EFBIG, EACCES}) {
    SCOPED_TRACE(std::strerror(error));
    const Outcome o = RunOnce(s, links, [error](FaultyDisk& disk) {
      disk.FailWhen(
          [](DiskOp op, const std::string&) {
            return op == DiskOp::kCreateExclusive || op == DiskOp::kLink || op == DiskOp::kRename ||
                   op == DiskOp::kUnlink || op == DiskOp::kChangeMode || op == DiskOp::kChangeOwner;
          },
          error);
    });
    EXPECT_FALSE(o.fired) << "the run tried to change the directory";
    EXPECT_EQ(o.exit_code, 0) << o.console;
    EXPECT_EQ(o.console, "");
    EXPECT_TRUE(o.tree == states.after) << Difference(states.after, o.tree);
  }
}

// A file whose first CR lies beyond the first read buffer: whether it is an
// LF file is only known after reading ahead. A read error there must fail the
// rewrite and leave the file as it was; taking it for an LF file would cut its
// lines wrongly.
TEST(FaultInjectionLookAhead, ReadErrorWhileLookingForACrFailsTheRewrite) {
  std::string source;
  // An LF file larger than the first block: the rest is read ahead to make
  // sure that it holds no CR.
  while (source.size() < 300 * 1024) source += "? 'Hello'  && VOX(us)\n* ? 'Hallo'  && VOX(de)\n";
  const Tree tree = {
      {"M.PRG", File(source)},
      {"t.vox", File(FileHeader("M.PRG") + GroupHeader(1, 1) + "? 'Hi'  && VOX(de)\r\n")},
  };
  const struct {
    const char* program;
    Runner run;
    std::vector<std::string> args;
  } cases[] = {
      {"VOXswap", RunSwitcher, {"*.PRG", "VOX(de)"}},
      {"VOXapply", RunApplier, {"t.vox", "VOX(de)", "/FORCE"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    const Scenario s{c.program, c.program, c.run, c.args, tree, {}};
    // The first look-ahead of the rewrite, which begins by taking the
    // source's lock (VOXswap reads ahead before, looking for the language).
    const Outcome o = RunOnce(s, true, [](FaultyDisk& disk) {
      disk.FailWhen(
          [begun = false, failed = false](DiskOp op, const std::string&) mutable {
            begun = begun || op == DiskOp::kLock;
            if (!begun || failed || op != DiskOp::kReadAt) return false;
            failed = true;
            return true;
          },
          EIO);
    });
    ASSERT_TRUE(o.fired) << "the look-ahead read no longer happens";
    EXPECT_EQ(o.exit_code, 1);
    EXPECT_NE(o.console.find(std::string(c.program) + ": M.PRG: " + std::strerror(EIO)),
              std::string::npos)
        << o.console;
    EXPECT_TRUE(o.tree == tree) << Difference(tree, o.tree);
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, FaultInjection, ::testing::ValuesIn(kVariants),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace vox::reliability
