// Two VOXswap runs over the same sources at the same time, as
// `VOXswap '*.PRG' 'VOX(de)' & VOXswap '*.PRG' 'VOX(fr)'` would start them.
// Neither may lose the other's work silently or leave a temporary file: each
// source holds one complete result, a source that one run reports as changed
// meanwhile holds the other's, and rerunning that run completes it.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "child_process.h"
#include "temp_dir.h"
#include "tree.h"

namespace vox::reliability {
namespace {

using testing::Printable;
using testing::Snapshot;
using testing::TempDir;
using testing::TemporaryFiles;
using testing::Tree;

constexpr int kCopies = 400;
constexpr int kGroups = 200;
constexpr int kRounds = 5;  // per source: a rewrite lasts long enough to meet the other

std::string Name(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "F%04d.PRG", i);
  return name;
}

// The contents a source may hold after the two runs, whatever their order:
// untouched, either switch, or one switch after the other.
std::set<std::string> CompleteResults(const std::string& source) {
  TempDir dir;
  dir.Write("A.PRG", source);
  std::set<std::string> results = {source};
  for (const char* first : {"VOX(de)", "VOX(fr)"}) {
    dir.Write("A.PRG", source);
    EXPECT_EQ(RunToEnd(VOXSWAP_PATH, {"A.PRG", first}, dir.path()).exit_code, 0);
    results.insert(dir.Read("A.PRG"));
    const char* second = std::string(first) == "VOX(de)" ? "VOX(fr)" : "VOX(de)";
    EXPECT_EQ(RunToEnd(VOXSWAP_PATH, {"A.PRG", second}, dir.path()).exit_code, 0);
    results.insert(dir.Read("A.PRG"));
  }
  return results;
}

// The names that "VOXswap: NAME: changed by another program ..." lines give.
std::vector<std::string> ReportedChanged(const std::string& console) {
  const std::string suffix = ": changed by another program during the rewrite";
  std::vector<std::string> names;
  size_t start = 0;
  while (start < console.size()) {
    size_t end = console.find('\n', start);
    if (end == std::string::npos) end = console.size();
    const std::string line = console.substr(start, end - start);
    if (line.starts_with("VOXswap: ") && line.ends_with(suffix))
      names.push_back(line.substr(9, line.size() - 9 - suffix.size()));
    start = end + 1;
  }
  return names;
}

int RunBothAndCheck(const std::string& source, const std::set<std::string>& complete);

TEST(ConcurrentRuns, TwoSwitchesAtOnceLoseNothingAndLeaveNothing) {
  // All three languages stand in its groups already: no run notes a new one.
  std::string source;
  for (int g = 0; g < kGroups; ++g) {
    const std::string n = std::to_string(g);
    source += "? 'Hello " + n + "'  && VOX(us)\r\n* ? 'Hallo " + n + "'  && VOX(de)\r\n" +
              "* ? 'Salut " + n + "'  && VOX(fr)\r\nx := " + n + "\r\n";
  }
  const std::set<std::string> complete = CompleteResults(source);
  ASSERT_GE(complete.size(), 3u);

  // Whether the two runs meet on a file depends on timing: a few rounds, until
  // one of them has.
  int changed_reports = 0;
  for (int round = 0; round < kRounds && changed_reports == 0; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    changed_reports = RunBothAndCheck(source, complete);
  }
  std::printf("%d copies, %d files reported as changed by the other run\n", kCopies,
              changed_reports);
}

// One round; returns how many files the runs reported as changed meanwhile.
int RunBothAndCheck(const std::string& source, const std::set<std::string>& complete) {
  TempDir dir;
  for (int i = 0; i < kCopies; ++i) dir.Write(Name(i), source);
  TempDir logs;
  const char* languages[] = {"VOX(de)", "VOX(fr)"};
  ChildEnd ends[2];
  {
    ChildProcess de(VOXSWAP_PATH, {"*.PRG", languages[0]}, dir.path(), "", logs / "err0");
    ChildProcess fr(VOXSWAP_PATH, {"*.PRG", languages[1]}, dir.path(), "", logs / "err1");
    ends[0] = de.Wait();
    ends[1] = fr.Wait();
  }

  const Tree now = Snapshot(dir.path());
  EXPECT_EQ(TemporaryFiles(now), std::vector<std::string>{});
  int changed_reports = 0;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(languages[run]);
    const std::string console = logs.Read("err" + std::to_string(run));
    const std::vector<std::string> changed = ReportedChanged(console);
    changed_reports += static_cast<int>(changed.size());
    // Only changes by the other run can fail a file here.
    EXPECT_EQ(ends[run].exit_code, changed.empty() ? 0 : 1) << console;
    size_t lines = 0;
    for (char c : console) lines += c == '\n';
    EXPECT_EQ(lines, changed.size()) << console;
    // A file left to the other run is switched by a rerun of this one.
    for (const std::string& name : changed) {
      SCOPED_TRACE(name);
      EXPECT_TRUE(complete.contains(dir.Read(name)));
      EXPECT_EQ(RunToEnd(VOXSWAP_PATH, {name, languages[run]}, dir.path()).exit_code, 0);
      const std::string rerun = dir.Read(name);
      EXPECT_TRUE(complete.contains(rerun));
      EXPECT_NE(rerun.find(std::string("  && ") + languages[run]), std::string::npos);
    }
  }
  // Every source and every backup holds one complete content.
  for (const auto& [name, entry] : Snapshot(dir.path())) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(complete.contains(dir.Read(name))) << Printable(dir.Read(name));
  }
  return changed_reports;
}

}  // namespace
}  // namespace vox::reliability
