// File lists of many patterns in one directory, as a shell hands them over
// (one name per file): the same list as matching every pattern against a
// fresh listing, from one listing of the directory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "faulty_disk.h"
#include "file_list.h"
#include "memory_output.h"
#include "reporter.h"
#include "skip_on_windows.h"
#include "temp_dir.h"

namespace vox {
namespace {

using test::MemoryOutput;
using test::TempDir;

// The names the patterns list, by matching each pattern against every
// regular, visible name of the directory in byte order; each file once.
std::vector<std::string> Reference(const TempDir& dir, const std::vector<std::string>& patterns) {
  const std::vector<std::string> names = dir.List();  // sorted
  std::vector<std::string> listed;
  std::set<std::string> seen;
  for (const std::string& pattern : patterns) {
    const std::string last = pattern.substr(pattern.rfind('/') + 1);
    for (const std::string& name : names) {
      struct stat st;
      if (name.front() == '.' || !MatchesWildcard(last, name)) continue;
      if (::stat((dir / name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      if (seen.insert(name).second) listed.push_back(name);
    }
  }
  return listed;
}

// Whether a pattern without wildcards names nothing at all in the directory
// (no entry of any kind, hidden ones and directories included), or a visible
// name of no regular file (a directory), either of which is reported.
bool Reported(const TempDir& dir, const std::vector<std::string>& patterns) {
  for (const std::string& pattern : patterns) {
    const std::string last = pattern.substr(pattern.rfind('/') + 1);
    if (last.empty() || last.find_first_of("*?") != std::string::npos) continue;
    bool found = false;
    for (const std::string& name : dir.List()) {
      if (!MatchesWildcard(last, name)) continue;
      found = true;
      struct stat st;
      if (name.front() != '.' && (::stat((dir / name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)))
        return true;
    }
    if (!found) return true;
  }
  return false;
}

std::vector<std::string> Listed(Disk& disk, const std::vector<std::string>& patterns,
                                bool reported = false) {
  MemoryOutput console(LineEnd::kLf);
  Reporter reporter("VOXtest", console);
  std::vector<std::string> listed;
  FoldedNames names(disk);
  for (const FileNode& node : BuildFileList(names, patterns, reporter)) listed.push_back(node.name);
  EXPECT_EQ(reporter.failed(), reported) << console.Contents();
  return listed;
}

TEST(FileListPatternsTest, AgreesWithMatchingEveryPatternAgainstTheDirectory) {
  VOX_SKIP_ON_WINDOWS(
      "names that differ only in case: Windows file systems do not tell them apart");
  TempDir dir;
  const std::vector<std::string> names = {
      "a.prg",  "A.PRG", "A.prg", "a.PRG",   ".a.prg", "b.prg",  "B.CH",     "b.ch",    "ab.prg",
      "a.prgx", "a",     "A",     "[a].prg", "a?.prg", "a*.prg", "\x81.prg", "\x9A.PRG"};
  for (const std::string& name : names) dir.Write(name, "x\r\n");
  dir.MakeDir("c.prg");
  dir.MakeDir("C.PRG");
  std::vector<std::string> candidates = names;
  for (const char* p : {"*.prg", "*.*", "?.PRG", "a*", "C.PRG", "c.prg", "none", "", "A.PRG",
                        ".A.PRG", "\x81.PRG", "*"})
    candidates.push_back(p);
  std::mt19937 random(11);
  for (int round = 0; round < 300; ++round) {
    std::vector<std::string> patterns;
    const size_t count = 1 + random() % 8;
    for (size_t i = 0; i < count; ++i) {
      std::string p = candidates[random() % candidates.size()];
      // Another spelling of the same pattern now and then.
      if (random() % 3 == 0)
        for (char& c : p) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
      patterns.push_back(dir / p);
    }
    ASSERT_EQ(Listed(RealDisk(), patterns, Reported(dir, patterns)), Reference(dir, patterns))
        << "round " << round;
  }
}

TEST(FileListPatternsTest, ManyPatternsInOneDirectoryListItOnce) {
  TempDir dir;
  std::vector<std::string> patterns;
  for (int i = 0; i < 200; ++i) {
    const std::string name = "F" + std::to_string(1000 + i) + ".PRG";
    dir.Write(name, "x\r\n");
    patterns.push_back(dir / name);
  }
  patterns.push_back(dir / "*.prg");
  FaultyDisk disk(RealDisk());
  int listings = 0;
  disk.FailWhen(
      [&](DiskOp op, const std::string&) {
        if (op == DiskOp::kListDirectory) ++listings;
        return false;
      },
      EIO);
  EXPECT_EQ(Listed(disk, patterns).size(), 200u);
  EXPECT_EQ(listings, 1);
}

}  // namespace
}  // namespace vox
