/*
 * Checks the way from typed patterns to the list of files, and the messages on that way.
 * BuildFileList takes the patterns, a FoldedNames that reads directories through a Disk, and a
 * Reporter; the tests copy the resulting FileList into a vector and compare names, paths and marks
 * with the console text. MatchesWildcard and the compact FileList are also tested alone. A
 * FaultyDisk stands in for the real one where a directory or file has to be unreadable.
 * Expectations differ on file systems that ignore case, where a path may keep the typed spelling.
 */
#include "file_list.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "faulty_disk.h"
#include "in_directory.h"
#include "memory_output.h"
#include "output_file.h"
#include "paths.h"
#include "reporter.h"
#include "skip_on_windows.h"
#include "temp_dir.h"

namespace vox {
namespace {

using test::kCaseBlindFileSystem;
using test::MemoryOutput;
using test::TempDir;

TEST(MatchesWildcard, Table) {
  // A pattern has to cover the whole name, and ASCII letters match in either case while other
  // bytes must be equal, so \x81 does not match \x9A. A star may have to be retried further on:
  // for "a*b" and "abab" the first b leaves "ab" over, and the star must take "ba" instead.
  // "*a*a*a*a*" fails on "banana" because that has three a's and not four.
  const struct {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*", "a", true},
      {"*", "a.b.c", true},
      {"*", "", true},
      {"", "", true},
      {"", "a", false},
      {"?", "a", true},
      {"?", "", false},
      {"?", "ab", false},
      {"??.prg", "ab.prg", true},
      {"??.prg", "abc.prg", false},
      {"??.prg", "a.prg", false},
      {"*.prg", "main.prg", true},
      {"*.prg", "MAIN.PRG", true},
      {"*.PRG", "main.prg", true},
      {"*.prg", "main.prg.bak", false},
      {"*.prg", "a.b.prg", true},
      {"*.prg", ".prg", true},
      {"*.prg", "prg", false},
      {"*.*", "Makefile", true},  // every name, also one without a point
      {"*.*", "a.b", true},
      {"a*.*", "abc", false},
      {"a*.*", "abc.d", true},
      {"*.", "a.", true},
      {"*.", "a", false},
      {"a*b", "ab", true},
      {"a*b", "axxb", true},
      {"a*b", "axxbc", false},
      {"a*b", "abab", true},
      {"*a*a*", "banana", true},
      {"*a*a*a*a*", "banana", false},
      {"*x", "xxxx", true},
      {"a**b", "ab", true},
      {"*?", "", false},
      {"*?", "a", true},
      {"?*?", "a", false},
      {"*.p?g", "x.pig", true},
      {"*.p?g", "x.pg", false},
      {"M?IN.PRG", "main.prg", true},
      {"main.prg", "MAIN.PRG", true},  // no wildcard: folded comparison
      {"main.prg", "main.prgx", false},
      {"[.prg", "{.prg", false},
      {"\x81*", "\x9A.prg", false},
      {"\x81*", "\x81.prg", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatchesWildcard(c.pattern, c.name), c.match)
        << '"' << c.pattern << "\" / \"" << c.name << '"';
}

// Copies the nodes out so that tests can index them after the list is gone; in Build the list is a
// temporary.
std::vector<FileNode> Nodes(const FileList& list) {
  std::vector<FileNode> nodes;
  for (const FileNode& node : list) nodes.push_back(node);
  return nodes;
}

std::vector<std::string> Names(const std::vector<FileNode>& files) {
  std::vector<std::string> names;
  for (const FileNode& f : files) names.push_back(f.FullName());
  return names;
}

class FileListTest : public ::testing::Test {
 protected:
  FileListTest() : reporter_("VOXtest", console_) {}

  // FoldedNames is made anew for each call, so a listing it holds cannot hide files created
  // between two calls.
  std::vector<FileNode> Build(const std::vector<std::string>& patterns, Disk& disk = RealDisk()) {
    FoldedNames names(disk);
    return Nodes(BuildFileList(names, patterns, reporter_));
  }
  // Patterns relative to the temporary directory, typed as the user would.
  std::vector<FileNode> BuildIn(const std::vector<std::string>& patterns) {
    // Has to stay alive until Build returns, as the relative patterns are resolved during that
    // call.
    InDirectory in(tmp_.path());
    return Build(patterns);
  }

  TempDir tmp_;
  // Declared before reporter_, which is constructed with it: members are initialized in the order
  // of their declaration.
  MemoryOutput console_{LineEnd::kLf};
  Reporter reporter_;
};

TEST_F(FileListTest, UpperCasePatternFindsEverySpelling) {
  VOX_SKIP_ON_WINDOWS("names that differ only in case are one file on a case-blind file system");
  tmp_.Write("main.prg", "");
  tmp_.Write("MAIN.PRG", "");
  tmp_.Write("Other.Prg", "");
  tmp_.Write("main.ch", "");
  const std::vector<FileNode> files = BuildIn({"*.PRG"});
  ASSERT_EQ(files.size(), 3u);
  // The order is by bytes of the real names, so capitals come first: M, O, then m. The pattern's
  // case has no influence on it.
  EXPECT_EQ(files[0].name, "MAIN.PRG");
  EXPECT_EQ(files[1].name, "Other.Prg");
  EXPECT_EQ(files[2].name, "main.prg");
  for (const FileNode& f : files) {
    // Without a directory in the pattern nothing is put in front, so the path to open is the bare
    // name.
    EXPECT_EQ(f.pattern_dir, "");
    EXPECT_EQ(f.path, f.name);
  }
  EXPECT_EQ(console_.Contents(), "");
  EXPECT_FALSE(reporter_.failed());
}

// Whether a pattern without wildcards names a file, also one that a wildcard
// listed before: a program treats a named file more strictly.
TEST_F(FileListTest, NamedFilesAreMarked) {
  tmp_.Write("a.prg", "");
  tmp_.Write("b.prg", "");
  const struct {
    std::vector<std::string> patterns;
    std::vector<bool> named;  // of a.prg and b.prg, in the list's order
  } cases[] = {
      {{"*.prg"}, {false, false}},
      {{"a.prg", "B.PRG"}, {true, true}},
      {{"*.prg", "a.prg"}, {true, false}},
      {{"b.prg", "*.prg"}, {true, false}},  // b.prg first, then a.prg by the wildcard
      {{"?.prg", "*.prg"}, {false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.patterns));
    const std::vector<FileNode> files = BuildIn(c.patterns);
    ASSERT_EQ(files.size(), 2u);
    // In the third case the wildcard has already listed both files. The later "a.prg" adds no
    // entry but marks the existing one, which keeps its place. "B.PRG" marks b.prg in the second
    // case, since names are matched without regard to case.
    EXPECT_EQ(files[0].named, c.named[0]);
    EXPECT_EQ(files[1].named, c.named[1]);
  }
}

TEST_F(FileListTest, DirectoryIsMatchedInAnyCaseAndShownAsTyped) {
  tmp_.Write("src/main.prg", "");
  tmp_.Write("src/util.prg", "");
  tmp_.Write("src/notes.txt", "");
  const struct {
    const char* pattern;
    const char* shown_dir;
  } cases[] = {{"SRC/*.PRG", "SRC/"},
               {"SRC\\*.PRG", "SRC\\"},
               {"Src\\*.prg", "Src\\"},
               {"src/*.prg", "src/"},
               {"./SRC/*.PRG", "./SRC/"}};
  for (const auto& c : cases) {
    const std::vector<FileNode> files = BuildIn({c.pattern});
    ASSERT_EQ(files.size(), 2u) << c.pattern;
    // Two spellings are kept apart: pattern_dir and FullName() show what was typed, separator
    // included, while path is what gets opened. On a file system that respects case, "SRC\*.PRG"
    // is shown as "SRC\main.prg" and opened as "src/main.prg".
    EXPECT_EQ(files[0].pattern_dir, c.shown_dir);
    EXPECT_EQ(files[0].name, "main.prg");
    EXPECT_EQ(files[0].FullName(), std::string(c.shown_dir) + "main.prg");
    EXPECT_EQ(files[1].name, "util.prg");
    const std::string dot = std::string(c.pattern).substr(0, 2) == "./" ? "./" : "";
    // Where case is ignored the typed directory works as it is, and just its separators are
    // converted.
    const std::string dir = kCaseBlindFileSystem ? NormalizeSeparators(c.shown_dir) : dot + "src/";
    EXPECT_EQ(files[0].path, dir + "main.prg") << c.pattern;
    EXPECT_EQ(files[1].path, dir + "util.prg") << c.pattern;
  }
}

TEST_F(FileListTest, AbsoluteDirectoryPatterns) {
  tmp_.Write("Src/a.prg", "");
  const std::vector<FileNode> files = Build({tmp_ / "SRC/*.prg"});
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].pattern_dir, tmp_ / "SRC/");
  // The same rule holds for a directory below an absolute path: the typed "SRC/" is found as
  // "Src/" where case matters.
  EXPECT_EQ(files[0].path, tmp_ / (kCaseBlindFileSystem ? "SRC/a.prg" : "Src/a.prg"));
}

TEST_F(FileListTest, OnlyRegularVisibleFilesAndLinksToThem) {
  tmp_.Write("file.prg", "");
  tmp_.Write(".hidden.prg", "");
  // The target lies in another directory and has another extension, so tofile.prg can be listed
  // only under the link's own name.
  tmp_.Write("elsewhere/target.txt", "");
  tmp_.MakeDir("dir.prg");
#ifdef _WIN32
  // No FIFOs, sockets or links to make there.
  const std::vector<std::string> expected = {tmp_ / "file.prg"};
#else
  const std::vector<std::string> expected = {tmp_ / "file.prg", tmp_ / "tofile.prg",
                                             tmp_ / "tohidden.prg"};
  ASSERT_EQ(::mkfifo((tmp_ / "fifo.prg").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("elsewhere/target.txt", (tmp_ / "tofile.prg").c_str()), 0);
  // A link counts as what it leads to: this one leads to a directory, the next to nothing and
  // loop.prg to itself, so none of the three is listed.
  ASSERT_EQ(::symlink("dir.prg", (tmp_ / "todir.prg").c_str()), 0);
  ASSERT_EQ(::symlink("missing", (tmp_ / "dangling.prg").c_str()), 0);
  ASSERT_EQ(::symlink("loop.prg", (tmp_ / "loop.prg").c_str()), 0);
  // Hidden is decided by the name that is listed, not by the target's, so this link appears while
  // .hidden.prg does not.
  ASSERT_EQ(::symlink(".hidden.prg", (tmp_ / "tohidden.prg").c_str()), 0);
  {
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = tmp_ / "sock.prg";
    // sun_path is a small fixed array. The strict comparison leaves room for the terminating NUL
    // that strcpy writes.
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, path.c_str());
    // Binding creates the socket's name in the directory, and the name remains after the
    // descriptor is closed.
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(s);
  }
#endif
  // This pattern matches any name, so whatever is missing from the result was left out for its
  // type or for being hidden.
  const std::vector<FileNode> files = Build({tmp_ / "*.*"});
  EXPECT_EQ(Names(files), expected);
  EXPECT_EQ(console_.Contents(), "");  // none of the left-out names is a failure
  EXPECT_FALSE(reporter_.failed());
}

// A name given without wildcards that leads to no file to read is reported,
// as a name that leads nowhere is; the files named beside it are listed.
TEST_F(FileListTest, LiteralNameOfNoRegularFileIsReported) {
  tmp_.Write("file.prg", "");
  tmp_.MakeDir("dir.prg");
  struct Case {
    std::string name;
    std::string message;
  };
  std::vector<Case> cases = {
      {"dir.prg", "VOXtest: dir.prg: " + std::string(std::strerror(EISDIR)) + "\n"},
      {".", "VOXtest: .: " + std::string(std::strerror(EISDIR)) + "\n"},
  };
#ifndef _WIN32
  ASSERT_EQ(::mkfifo((tmp_ / "fifo.prg").c_str(), 0600), 0);
  // Directories are reported with the system's text for EISDIR, other kinds of file with a text of
  // the program's own.
  cases.push_back({"fifo.prg", "VOXtest: fifo.prg: not a regular file\n"});
  cases.push_back({"/dev/null", "VOXtest: /dev/null: not a regular file\n"});
  // Where links cannot be made the case is left out and the test does not fail.
  if (tmp_.MakeSymlink("dir.prg", "todir.prg"))
    cases.push_back(
        {"todir.prg", "VOXtest: todir.prg: " + std::string(std::strerror(EISDIR)) + "\n"});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A console and reporter of its own for each case, because messages accumulate and failed()
    // would stay set from the case before.
    MemoryOutput console(LineEnd::kLf);
    Reporter reporter("VOXtest", console);
    InDirectory in(tmp_.path());
    FoldedNames names(RealDisk());
    const std::vector<FileNode> files =
        Nodes(BuildFileList(names, {c.name, "file.prg", "*.prg"}, reporter));
    // The "*.prg" after the literal name also matches dir.prg, but a wildcard passes over it
    // silently, so the one message comes from the literal name. file.prg is matched twice and
    // listed once.
    EXPECT_EQ(Names(files), std::vector<std::string>{"file.prg"});
    EXPECT_EQ(console.Contents(), c.message);
    EXPECT_TRUE(reporter.failed());
  }
}

TEST_F(FileListTest, AscendingByteOrderWhateverTheCreationOrder) {
  // The names separate byte order from other orders: "a10" precedes "a2" because '1' is less than
  // '2', '_' falls between capitals and small letters, and \xE4 comes last only if bytes are
  // compared as unsigned.
  const char* created[] = {"b.prg",  "B.prg",  "a10.prg", "_x.prg",
                           "a2.prg", "~z.prg", "A.prg",   "\xE4.prg"};
  for (const char* name : created) tmp_.Write(name, "");
  const std::vector<FileNode> files = Build({tmp_ / "*.prg"});
  std::vector<std::string> names;
  for (const FileNode& f : files) names.push_back(f.name);
  std::vector<std::string> expected = {"A.prg",  "B.prg", "_x.prg", "a10.prg",
                                       "a2.prg", "b.prg", "~z.prg", "\xE4.prg"};
  // There "B.prg" was written into the b.prg made before it.
  if (kCaseBlindFileSystem) expected.erase(expected.begin() + 1);
  EXPECT_EQ(names, expected);
}

TEST_F(FileListTest, PatternsAreConcatenatedEachFileOnce) {
  tmp_.Write("a.prg", "");
  tmp_.Write("b.prg", "");
  tmp_.Write("b.ch", "");
  tmp_.Write("sub/c.prg", "");
  const std::vector<FileNode> files =
      BuildIn({"b.*", "*.prg", "SUB/*.prg", "B.PRG", "sub\\C.PRG", "none.prg", "*.ch"});
  EXPECT_EQ(Names(files), (std::vector<std::string>{"b.ch", "b.prg", "a.prg", "SUB/c.prg"}));
}

// A file reached through another name or a link is the same file: a rewrite
// of it a second time would leave its previous content in no backup.
TEST_F(FileListTest, AFileReachedByTwoNamesIsListedAtItsFirstName) {
  tmp_.Write("src/main.prg", "");
  tmp_.Write("src/util.prg", "");
  tmp_.MakeDir("src/sub");
  // A hard link gives util.prg a second name with the same identity; sorted after it, zz.prg is
  // the one dropped.
  ASSERT_EQ(RealDisk().Link(tmp_ / "src/util.prg", tmp_ / "src/zz.prg"), 0);
  // Without symbolic links (wine) only the hard link and the other spellings.
  const bool links =
      tmp_.MakeSymlink("main.prg", "src/alias.prg") && tmp_.MakeSymlink("src", "code");
  const std::vector<FileNode> files =
      BuildIn({"src/*.prg", "./src/main.prg", "code/*.prg", "src/sub/../*.prg"});
  // "alias.prg" sorts before "main.prg", so with links the alias is met first and represents the
  // file, and main.prg is then the duplicate. The other three patterns reach the same directory by
  // other routes and add nothing.
  const std::string first = links ? "src/alias.prg" : "src/main.prg";
  EXPECT_EQ(Names(files), (std::vector<std::string>{first, "src/util.prg"}));
  EXPECT_EQ(files[0].path, first);  // the name listed is the one opened
}

TEST_F(FileListTest, NothingForMissingOrNonDirectories) {
  tmp_.Write("file.prg", "");
  tmp_.MakeDir("dir");
  // A directory named without a separator at its end is reported (below).
  const char* patterns[] = {"none/*.prg", "file.prg/*", "*.xyz", "dir/", "", "DIR\\"};
  // A wildcard that finds nothing, a missing directory, a file used as a directory and a pattern
  // with nothing after its separator all give an empty list without a message.
  for (const char* pattern : patterns) {
    EXPECT_TRUE(BuildIn({pattern}).empty()) << pattern;
  }
  EXPECT_TRUE(BuildIn({}).empty());
  EXPECT_EQ(console_.Contents(), "");
  EXPECT_FALSE(reporter_.failed());
}

TEST_F(FileListTest, AnUnreadableDirectoryIsReportedAndTheOthersListed) {
  tmp_.Write("src/a.prg", "");
  tmp_.Write("lib/b.prg", "");
  FaultyDisk disk(RealDisk());
  const std::string src = tmp_ / "src/";
  disk.FailWhen(
      [&](DiskOp op, const std::string& path) {
        // Compared without case because the directory may be opened as "src/" or, where case is
        // ignored, as the typed "SRC/".
        return op == DiskOp::kListDirectory && EqualFoldingAscii(path, src);
      },
      EACCES);
  const std::vector<FileNode> files = Build({tmp_ / "SRC/*.prg", tmp_ / "lib/*.prg"}, disk);
  EXPECT_TRUE(disk.fired());
  EXPECT_EQ(Names(files), (std::vector<std::string>{tmp_ / "lib/b.prg"}));
  // The message uses the typed spelling, although the listing may have been asked for under the
  // real one.
  EXPECT_EQ(console_.Contents(), "VOXtest: " + tmp_ / "SRC/" + ": Permission denied\n");
  EXPECT_TRUE(reporter_.failed());
}

TEST_F(FileListTest, TheCurrentDirectoryIsNamedWhenItCannotBeRead) {
  FaultyDisk disk(RealDisk());
  // A pattern without a directory is looked up in ".", and the message needs that name since the
  // pattern itself has no directory to show. The listing fails, so it does not matter what the
  // working directory contains.
  disk.FailWhen([](DiskOp op,
                   const std::string& path) { return op == DiskOp::kListDirectory && path == "."; },
                EIO);
  EXPECT_TRUE(Build({"*.prg"}, disk).empty());
  EXPECT_EQ(console_.Contents(), "VOXtest: .: Input/output error\n");
  EXPECT_TRUE(reporter_.failed());
}

TEST_F(FileListTest, AFileThatCannotBeExaminedIsReported) {
  tmp_.Write("a.prg", "");
  tmp_.Write("b.prg", "");
  FaultyDisk disk(RealDisk());
  const std::string a = tmp_ / "a.prg";
  // Being refused access to a matching name is reported, unlike a dangling link found by a
  // wildcard, which is passed over silently. The file after it is still listed.
  disk.FailWhen(
      [&](DiskOp op, const std::string& path) { return op == DiskOp::kStat && path == a; }, EACCES);
  const std::vector<FileNode> files = Build({tmp_ / "*.prg"}, disk);
  EXPECT_EQ(Names(files), (std::vector<std::string>{tmp_ / "b.prg"}));
  EXPECT_EQ(console_.Contents(), "VOXtest: " + a + ": Permission denied\n");
}

// Each message is on the console at once, not when the buffer happens to fill.
// The compact list gives each file back as it was added, its directories
// shared with the files before it; of the files that are one file the first
// stays, named when any of them was.
TEST(FileList, GivesBackEachFileOnceWithItsDirectories) {
  FileList list;
  list.Reserve(2, 6);
  list.Add("src/", "SRC/", "a.prg", FileId{1, 10}, false);
  list.Add("src/", "SRC/", "b.prg", FileId{1, 11}, false);
  list.Add("", "", "c.prg", FileId{2, 10}, false);         // another volume, the same index
  list.Add("src/", "SRC/", "B.PRG", FileId{1, 11}, true);  // a link to b.prg, named
  list.Add("", "", "d.prg", FileId{1, 12}, true);
  list.Add("", "", "a2.prg", FileId{1, 10}, false);  // a hard link to a.prg
  // Six entries become four. B.PRG shares {1, 11} with b.prg and is dropped, but its mark passes
  // to b.prg; a2.prg shares {1, 10} with a.prg. c.prg stays, because its index 10 is on volume 2.
  list.KeepFirstOfEach();
  ASSERT_EQ(list.size(), 4u);
  const struct {
    const char* full_name;
    const char* path;
    FileId id;
    bool named;
  } expected[] = {{"src/a.prg", "SRC/a.prg", {1, 10}, false},
                  {"src/b.prg", "SRC/b.prg", {1, 11}, true},
                  {"c.prg", "c.prg", {2, 10}, false},
                  {"d.prg", "d.prg", {1, 12}, true}};
  size_t i = 0;
  for (const FileNode& node : list) {
    SCOPED_TRACE(i);
    // Stops the test before `expected` is read past its end, should the iteration give more nodes
    // than size() says.
    ASSERT_LT(i, std::size(expected));
    EXPECT_EQ(node.FullName(), expected[i].full_name);
    EXPECT_EQ(node.path, expected[i].path);
    EXPECT_EQ(node.id, expected[i].id);
    EXPECT_EQ(list.id(i), expected[i].id);
    EXPECT_EQ(node.named, expected[i].named);
    // The index is the position after duplicates are removed: d.prg was added fifth and now has
    // index 3.
    EXPECT_EQ(node.index, i);
    ++i;
  }
  // Catches an iteration that ends early, which the checks inside the loop would not notice.
  EXPECT_EQ(i, 4u);
}

TEST(Reporter, MessagesNameProgramAndFileAndAreWrittenAtOnce) {
  TempDir tmp;
  Fd fd = -1;
  ASSERT_EQ(RealDisk().CreateExclusive(tmp / "console", 0600, &fd), 0);
  // A real file serves as the console, so that reading it by name while it is still open shows
  // whether a message has left the buffer.
  OutputFile console(RealDisk(), fd, LineEnd::kLf);
  Reporter reporter("VOXswap", console);
  reporter.Note("src/x.prg: skipped");
  EXPECT_FALSE(reporter.failed());
  EXPECT_EQ(tmp.Read("console"), "VOXswap: src/x.prg: skipped\n");
  // An error number is turned into the system's text, while the string given to the next call is
  // written as it stands. Note, in contrast to both, leaves failed() unset.
  reporter.Fail("src/main.prg", EACCES);
  EXPECT_TRUE(reporter.failed());
  reporter.Fail("t.txt", "line 3 is too long");
  EXPECT_EQ(tmp.Read("console"),
            "VOXswap: src/x.prg: skipped\n"
            "VOXswap: src/main.prg: Permission denied\n"
            "VOXswap: t.txt: line 3 is too long\n");
  RealDisk().Close(fd);
}

}  // namespace
}  // namespace vox
