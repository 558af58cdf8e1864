// Runs of VOXswap and VOXapply over the same sources at the same time, as
// `VOXapply it.vox & VOXapply es.vox` (or a PO file) would start them. Runs that meet on a
// source take turns: each source ends as the two runs leave it one after the
// other (in either order), both runs end with exit code 0, and the only
// message is the note of a run that waited. A run stopped while it holds a
// source makes the other wait; a killed one blocks nobody.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "child_process.h"
#include "sources.h"
#include "temp_dir.h"
#include "tree.h"

namespace vox::reliability {
namespace {

using test::Printable;
using test::Snapshot;
using test::TempDir;
using test::TemporaryFiles;
using test::Tree;

constexpr int kSources = 200;
constexpr int kGroups = 12;
constexpr int kRounds = 6;

std::string Name(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "F%03d.PRG", i);
  return name;
}

// Groups in three languages, us active, around the numbers of their texts.
std::string Source() {
  std::string source;
  for (int g = 1; g <= kGroups; ++g) {
    const std::string n = std::to_string(g);
    source += GroupUs("Hello " + n, "Hallo " + n) + "* ? 'Salut " + n + "'  && VOX(fr)\r\n" +
              "x := " + n + "\r\n";
  }
  return source;
}

// A translation file that adds `code` to group `group` of every source, as
// a translator returns what VOXrep wrote.
std::string TranslationFile(int group, const std::string& code, int sources) {
  const std::string n = std::to_string(group);
  const std::string lines = "? '" + code + " " + n + "'  && VOX(" + code + ")\r\n? 'Hello " + n +
                            "'  && VOX(us)\r\n  ? 'Hallo " + n + "'  && VOX(de)\r\n  ? 'Salut " +
                            n + "'  && VOX(fr)\r\n";
  std::string vox;
  for (int i = 0; i < sources; ++i) {
    vox += FileHeader(Name(i), "VOX(" + code + ")") +
           GroupHeader(static_cast<unsigned long>(4 * (group - 1) + 1), 3) + lines +
           GroupHeader(0, 0);
  }
  return vox;
}

// A PO file that translates the text of group `group` of every source into
// Portuguese, as a translator returns what VOXrep /PO wrote.
std::string PoFile(int group, int sources) {
  const std::string n = std::to_string(group);
  std::string po = "msgid \"\"\nmsgstr \"Language: pt\\n\"\n\n";
  for (int i = 0; i < sources; ++i)
    po += "msgctxt \"" + Name(i) + "\"\nmsgid \"Hello " + n + "\"\nmsgstr \"Ola " + n + "\"\n\n";
  return po;
}

struct ProgramRun {
  const char* program;
  std::vector<std::string> args;
};

const ProgramRun kSwapDe{VOXSWAP_PATH, {"*.PRG", "VOX(de)"}};
const ProgramRun kSwapFr{VOXSWAP_PATH, {"*.PRG", "VOX(fr)"}};
const ProgramRun kApplyIt{VOXAPPLY_PATH, {"it.vox", "VOX(it)"}};
const ProgramRun kApplyEs{VOXAPPLY_PATH, {"es.vox", "VOX(es)"}};
const ProgramRun kApplyPt{VOXAPPLY_PATH, {"pt.po", "VOX(pt)"}};

// The sources and both translation files in `dir`.
void PlantSources(const TempDir& dir, int sources) {
  const std::string source = Source();
  for (int i = 0; i < sources; ++i) dir.Write(Name(i), source);
  dir.Write("it.vox", TranslationFile(1, "it", sources));
  dir.Write("es.vox", TranslationFile(3, "es", sources));
  dir.Write("pt.po", PoFile(2, sources));
}

// What a run may say of a source, after "PROGRAM: NAME: ".
using Messages = std::set<std::string>;

// The texts of the console lines "PROGRAM: F000.PRG: TEXT" in `console`.
Messages TextsOf(const std::string& console, std::vector<std::string>* others = nullptr) {
  Messages texts;
  size_t start = 0;
  while (start < console.size()) {
    size_t end = console.find('\n', start);
    if (end == std::string::npos) end = console.size();
    const std::string line = console.substr(start, end - start);
    // "VOXswap: F123.PRG: " or "VOXapply: F123.PRG: "
    const size_t name = line.find(": F");
    if (name != std::string::npos && line.compare(name + 6, 6, ".PRG: ") == 0) {
      texts.insert(line.substr(name + 12));
    } else if (others != nullptr) {
      others->push_back(line);
    }
    start = end + 1;
  }
  return texts;
}

// What a source holds after `first` and then `second`, each run alone, over
// one source; each must end with exit code 0. What each said goes into
// `said`.
std::string OneAfterTheOther(const ProgramRun& first, const ProgramRun& second, Messages said[2]) {
  TempDir dir;
  PlantSources(dir, 1);
  TempDir logs;
  int index = 0;
  for (const ProgramRun* run : {&first, &second}) {
    const ChildEnd end = RunToEnd(run->program, run->args, dir.path(), "", logs / "err");
    EXPECT_EQ(end.exit_code, 0) << logs.Read("err");
    std::vector<std::string> others;
    const Messages texts = TextsOf(logs.Read("err"), &others);
    EXPECT_EQ(others, std::vector<std::string>{});
    said[index++].insert(texts.begin(), texts.end());
  }
  return dir.Read(Name(0));
}

// `runs` started together over the sources, several rounds; each source must
// hold one of `complete`, and run i say nothing but `said[i]` and the note of
// a wait. Returns the waiting notes seen.
int RunTogether(const std::vector<ProgramRun>& runs, const std::set<std::string>& complete,
                const std::vector<Messages>& said) {
  int notes = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    TempDir dir;
    PlantSources(dir, kSources);
    TempDir logs;
    std::vector<ChildEnd> ends;
    {
      std::vector<std::unique_ptr<ChildProcess>> children;
      for (size_t i = 0; i < runs.size(); ++i) {
        children.push_back(std::make_unique<ChildProcess>(runs[i].program, runs[i].args, dir.path(),
                                                          "", logs / ("err" + std::to_string(i))));
      }
      for (auto& child : children) ends.push_back(child->Wait());
    }
    for (size_t i = 0; i < runs.size(); ++i) {
      const std::string console = logs.Read("err" + std::to_string(i));
      EXPECT_EQ(ends[i].exit_code, 0) << console;
      std::vector<std::string> others;
      for (const std::string& text : TextsOf(console, &others)) {
        if (text == "waiting for another run that rewrites it") {
          ++notes;
        } else {
          EXPECT_TRUE(said[i].contains(text)) << text;
        }
      }
      EXPECT_EQ(others, std::vector<std::string>{});
    }
    const Tree now = Snapshot(dir.path());
    EXPECT_EQ(TemporaryFiles(now), std::vector<std::string>{});
    int wrong = 0;
    for (int i = 0; i < kSources && wrong < 3; ++i) {
      const std::string content = dir.Read(Name(i));
      if (!complete.contains(content)) {
        ++wrong;
        ADD_FAILURE() << Name(i) << " holds no result of the runs one after the other:\n"
                      << Printable(content, 600);
      }
    }
    if (wrong != 0) break;
  }
  return notes;
}

struct PairCase {
  const char* name;
  ProgramRun a;
  ProgramRun b;
};

TEST(ConcurrentRuns, TwoRunsAtOnceGiveWhatTheyGiveOneAfterTheOther) {
  const PairCase cases[] = {
      {"two translation files, two groups", kApplyIt, kApplyEs},
      {"two switches", kSwapDe, kSwapFr},
      {"a switch and a translation file", kSwapDe, kApplyIt},
      {"a PO file and a translation file", kApplyPt, kApplyIt},
      {"a PO file and a switch", kApplyPt, kSwapFr},
  };
  for (const PairCase& c : cases) {
    SCOPED_TRACE(c.name);
    Messages ab[2];
    Messages ba[2];
    const std::set<std::string> complete = {OneAfterTheOther(c.a, c.b, ab),
                                            OneAfterTheOther(c.b, c.a, ba)};
    ASSERT_FALSE(HasFailure());
    std::vector<Messages> said = {ab[0], ab[1]};
    said[0].insert(ba[1].begin(), ba[1].end());
    said[1].insert(ba[0].begin(), ba[0].end());
    const int notes = RunTogether({c.a, c.b}, complete, said);
    std::printf("%s: %d waiting notes in %d rounds\n", c.name, notes, kRounds);
  }
}

// Identical runs have nothing to do after the first: each source is applied
// once, and no run reports a source as rewritten already or a backup as
// missing.
TEST(ConcurrentRuns, EightIdenticalRunsApplyOnce) {
  Messages said[2];
  const std::set<std::string> complete = {OneAfterTheOther(kApplyIt, kApplyIt, said)};
  ASSERT_FALSE(HasFailure());
  said[0].insert(said[1].begin(), said[1].end());
  const int notes = RunTogether(std::vector<ProgramRun>(8, kApplyIt), complete,
                                std::vector<Messages>(8, said[0]));
  std::printf("%d waiting notes in %d rounds\n", notes, kRounds);
}

// Waits until `done` or a generous while has passed; whether it came is the
// caller's to check.
template <typename Condition>
bool WaitFor(Condition done) {
  for (int i = 0; i < 20000; ++i) {
    if (done()) return true;
    SleepMicros(1000);
  }
  return false;
}

// The temporary files in `dir`, found without reading any file.
std::vector<std::string> TemporaryNames(const TempDir& dir) {
  std::vector<std::string> names;
  for (const std::string& name : dir.List())
    if (name.starts_with(".vox-")) names.push_back(name);
  return names;
}

// A source large enough that its rewrite can be caught in the middle.
std::string LargeSource() {
  std::string source;
  while (source.size() < 8 * 1024 * 1024) source += Source();
  return source;
}

enum class Holder { kStopped, kKilled };

// A run that holds the source, stopped (SIGSTOP) while it writes its new
// content: the other run says that it waits, and waits; once the first goes
// on, both finish and the source holds both results. A run killed instead
// (SIGKILL, no clean-up) blocks nobody: the other run does its work.
TEST(ConcurrentRuns, ARunThatHoldsASourceMakesTheOtherWait) {
  const std::string source = LargeSource();
  for (Holder holder : {Holder::kStopped, Holder::kKilled}) {
    SCOPED_TRACE(holder == Holder::kStopped ? "stopped" : "killed");
    TempDir dir;
    dir.Write("A.PRG", source);
    TempDir logs;
    ChildProcess first(VOXSWAP_PATH, {"A.PRG", "VOX(de)"}, dir.path(), "", logs / "err0");
    // Its temporary file is there once it holds the lock and writes.
    const bool writing = WaitFor([&] { return !TemporaryNames(dir).empty(); });
    first.Signal(holder == Holder::kStopped ? SIGSTOP : SIGKILL);
    if (!writing) {
      first.Signal(SIGCONT);
      GTEST_SKIP() << "the first run ended before it could be stopped";
    }
    const std::vector<std::string> temporary = TemporaryNames(dir);
    // The signal only starts the end: the lock goes with the process, once
    // it has ended.
    if (holder == Holder::kKilled) first.Wait();

    ChildProcess second(VOXSWAP_PATH, {"A.PRG", "VOX(us)"}, dir.path(), "", logs / "err1");
    const std::string note = "VOXswap: A.PRG: waiting for another run that rewrites it\n";
    if (holder == Holder::kStopped) {
      // Read without failing: the file is there once the run has started.
      auto console = [&] {
        std::ifstream in(logs / "err1", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
      };
      ASSERT_TRUE(WaitFor([&] { return console() == note; })) << console();
      // Still waiting: the source is as it was.
      EXPECT_EQ(dir.Read("A.PRG"), source);
      first.Signal(SIGCONT);
      const ChildEnd first_end = first.Wait();
      EXPECT_EQ(first_end.exit_code, 0) << logs.Read("err0");
      EXPECT_EQ(logs.Read("err0"), "");
    }
    const ChildEnd second_end = second.Wait();
    EXPECT_EQ(second_end.exit_code, 0) << logs.Read("err1");
    EXPECT_EQ(logs.Read("err1"), holder == Holder::kStopped ? note : "");

    // As the runs one after the other: the stopped one first, or the second alone.
    TempDir expected;
    expected.Write("A.PRG", source);
    if (holder == Holder::kStopped) {
      ASSERT_EQ(RunToEnd(VOXSWAP_PATH, {"A.PRG", "VOX(de)"}, expected.path()).exit_code, 0);
    }
    const std::string before_second = expected.Read("A.PRG");
    ASSERT_EQ(RunToEnd(VOXSWAP_PATH, {"A.PRG", "VOX(us)"}, expected.path()).exit_code, 0);
    EXPECT_TRUE(dir.Read("A.PRG") == expected.Read("A.PRG"));
    EXPECT_TRUE(dir.Read("A.bak") == before_second);
    // Only the killed run's own temporary file, which nothing could remove.
    const std::vector<std::string> left = TemporaryNames(dir);
    if (holder == Holder::kKilled) {
      EXPECT_EQ(left, temporary);
    } else {
      EXPECT_EQ(left, std::vector<std::string>{});
    }
  }
}

}  // namespace
}  // namespace vox::reliability
