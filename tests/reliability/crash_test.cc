// VOXswap and VOXapply, the built programs, stopped at random moments of a run
// over a few hundred files. After SIGKILL every source's previous content
// survives whole under its own name or its backup's, a leftover temporary
// file is never listed, and a rerun completes. SIGINT, SIGTERM, SIGHUP and
// SIGQUIT leave no temporary file and end the process by that signal.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "child_process.h"
#include "nothing_lost.h"
#include "sources.h"
#include "temp_dir.h"
#include "tree.h"

namespace vox::reliability {
namespace {

using test::Difference;
using test::Directory;
using test::Entry;
using test::File;
using test::Plant;
using test::Snapshot;
using test::TempDir;
using test::TemporaryFiles;
using test::Tree;

constexpr int kFilesPerDirectory = 100;
constexpr unsigned kSeed = 20240917;

std::string Numbered(const char* format, int i) {
  char name[32];
  std::snprintf(name, sizeof name, format, i);
  return name;
}

// A small source of its own for every file, so that no two are alike.
std::string SmallSource(int file) {
  std::string text = "* source " + std::to_string(file) + "\r\n";
  for (int g = 0; g < 12; ++g) {
    const std::string n = std::to_string(file) + "." + std::to_string(g);
    text += GroupUs("Hello " + n, "Hallo " + n);
    text += "x := " + n + "\r\n";
  }
  return text;
}

struct Corpus {
  Tree tree;
  std::vector<std::string> sources;
  std::map<std::string, std::set<std::string>> backups;
};

// Sources in the top directory and in sub/; every seventh has an older backup.
Corpus MakeCorpus(bool with_translation_file) {
  Corpus c;
  c.tree["sub"] = Directory();
  std::string vox;
  for (int i = 0; i < 2 * kFilesPerDirectory; ++i) {
    const bool top = i < kFilesPerDirectory;
    const std::string stem = Numbered(top ? "F%03d" : "sub/G%03d", i);
    const std::string source = stem + ".PRG";
    c.tree[source] = File(SmallSource(i));
    c.sources.push_back(source);
    c.backups[stem + ".bak"] = {source};
    if (i % 7 == 0) c.tree[stem + ".bak"] = File("older backup " + std::to_string(i) + "\r\n");
    vox += FileHeader(source) + GroupHeader(2, 2) + "  ? 'Neu'  && VOX(de)\r\n" +
           "? 'New'  && VOX(us)\r\n" + GroupHeader(30, 2) + "  ? 'Ende'  && VOX(de)\r\n" +
           "? 'End'  && VOX(us)\r\n" + GroupHeader(0, 0);
  }
  if (with_translation_file) c.tree["all.vox"] = File(vox);
  return c;
}

struct Program {
  const char* name;
  const char* path;
  std::vector<std::string> args;
  bool translation_file;
};

std::ostream& operator<<(std::ostream& out, const Program& p) { return out << p.name; }

const Program kPrograms[] = {
    {"swap", VOXSWAP_PATH, {"*.PRG", "sub/*.PRG", "VOX(de)"}, false},
    {"apply", VOXAPPLY_PATH, {"all.vox", "VOX(de)", "/FORCE"}, true},
};

class CrashConsistency : public ::testing::TestWithParam<Program> {
 protected:
  void SetUp() override {
    corpus_ = MakeCorpus(GetParam().translation_file);
    // The clean run, and a second one over its result, which a rerun gives
    // for the sources that the stopped run had completed.
    TempDir dir;
    Plant(dir.path(), corpus_.tree);
    const long long start = MonotonicMicros();
    const ChildEnd first = RunToEnd(GetParam().path, GetParam().args, dir.path());
    run_micros_ = MonotonicMicros() - start;
    ASSERT_EQ(first.exit_code, 0);
    after_ = Snapshot(dir.path());
    ASSERT_EQ(RunToEnd(GetParam().path, GetParam().args, dir.path()).exit_code, 0);
    twice_ = Snapshot(dir.path());
    for (const std::string& s : corpus_.sources) ASSERT_NE(corpus_.tree.at(s), after_.at(s)) << s;
  }

  RewriteStates States() const { return {corpus_.tree, after_, corpus_.backups}; }

  // What a complete rerun must make of the tree `now` that a stopped run left.
  Tree AfterRerun(const Tree& now) const {
    Tree expected = now;
    for (const auto& [backup, sources] : corpus_.backups) {
      const std::string& source = *sources.begin();
      const Entry& current = now.at(source);
      const Entry& next =
          current == corpus_.tree.at(source) ? after_.at(source) : twice_.at(source);
      expected[source] = next;
      // A source whose content stays is not rewritten: its backup stays as well.
      if (!(next == current)) expected[backup] = current;
    }
    return expected;
  }

  long long RandomMoment(std::mt19937& random) const {
    return std::uniform_int_distribution<long long>(0, run_micros_)(random);
  }

  Corpus corpus_;
  Tree after_;
  Tree twice_;
  long long run_micros_ = 0;
};

// Programs asked to list the leftovers by name, or by any pattern, pass them by.
void ExpectLeftoversNeverListed(const TempDir& dir, const Tree& now) {
  const std::vector<std::string> patterns = {".vox-*", "*vox-*", "sub/.vox-*", "sub/*vox-*"};
  const std::string out = dir / "listing.out";
  const ChildEnd clean = RunToEnd(VOXCLEAN_PATH, patterns, dir.path(), out);
  EXPECT_EQ(clean.exit_code, 0);
  EXPECT_EQ(test::ReadFile(out), "");
  ::unlink(out.c_str());
  const ChildEnd rep = RunToEnd(VOXREP_PATH, patterns, dir.path(), out);
  EXPECT_EQ(rep.exit_code, 0);
  EXPECT_EQ(test::ReadFile(out), "");
  ::unlink(out.c_str());
  std::vector<std::string> swap_args = patterns;
  swap_args.push_back("VOX(fr)");
  EXPECT_EQ(RunToEnd(VOXSWAP_PATH, swap_args, dir.path()).exit_code, 0);
  const Tree after = Snapshot(dir.path());
  EXPECT_TRUE(after == now) << "listing or switching by the leftovers' names changed:\n"
                            << Difference(now, after);
}

TEST_P(CrashConsistency, SigkillAtRandomMomentsLosesNothingAndRerunCompletes) {
  constexpr int kTries = 30;
  std::mt19937 random(kSeed);
  const RewriteStates states = States();
  int with_leftovers = 0;
  int midway = 0;  // some sources done, some not
  for (int attempt = 0; attempt < kTries; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    TempDir dir;
    Plant(dir.path(), corpus_.tree);
    {
      ChildProcess child(GetParam().path, GetParam().args, dir.path());
      SleepMicros(RandomMoment(random));
      child.Signal(SIGKILL);
      child.Wait();
    }
    const Tree now = Snapshot(dir.path());
    const std::string breaches = CheckNothingLost(states, now, /*temporaries_allowed=*/true);
    ASSERT_EQ(breaches, "");
    // One rewrite at a time: its new content, and the link that becomes the backup.
    const std::vector<std::string> leftovers = TemporaryFiles(now);
    EXPECT_LE(leftovers.size(), 2u);
    int done = 0;
    for (const std::string& s : corpus_.sources) done += now.at(s) == after_.at(s);
    midway += done > 0 && done < static_cast<int>(corpus_.sources.size());
    if (!leftovers.empty()) {
      ++with_leftovers;
      ExpectLeftoversNeverListed(dir, now);
    }

    const ChildEnd rerun = RunToEnd(GetParam().path, GetParam().args, dir.path());
    EXPECT_EQ(rerun.exit_code, 0);
    const Tree expected = AfterRerun(now);
    const Tree rerun_tree = Snapshot(dir.path());
    ASSERT_TRUE(rerun_tree == expected) << Difference(expected, rerun_tree);
  }
  std::printf("%s: %d kills, %d in the middle of the file list, %d left a temporary file\n",
              GetParam().name, kTries, midway, with_leftovers);
}

TEST_P(CrashConsistency, TerminationSignalsLeaveNoTemporaryFile) {
  constexpr int kTries = 24;
  const int signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
  std::mt19937 random(kSeed + 1);
  const RewriteStates states = States();
  int stopped = 0;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    const int signal_number = signals[attempt % 4];
    SCOPED_TRACE("attempt " + std::to_string(attempt) + ", signal " +
                 std::to_string(signal_number));
    TempDir dir;
    Plant(dir.path(), corpus_.tree);
    ChildEnd end;
    {
      ChildProcess child(GetParam().path, GetParam().args, dir.path());
      SleepMicros(RandomMoment(random));
      child.Signal(signal_number);
      end = child.Wait();
    }
    const Tree now = Snapshot(dir.path());
    EXPECT_EQ(CheckNothingLost(states, now, /*temporaries_allowed=*/false), "");
    if (end.signal == signal_number) {
      ++stopped;
    } else {
      // Only a run that had already ended may escape the signal.
      EXPECT_EQ(end.signal, 0);
      EXPECT_EQ(end.exit_code, 0);
      EXPECT_TRUE(now == after_) << Difference(after_, now);
    }
  }
  std::printf("%s: %d signals sent, %d runs stopped by them\n", GetParam().name, kTries, stopped);
}

INSTANTIATE_TEST_SUITE_P(Programs, CrashConsistency, ::testing::ValuesIn(kPrograms),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace vox::reliability
