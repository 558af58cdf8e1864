#include "paths.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "faulty_disk.h"
#include "in_directory.h"
#include "platform.h"
#include "skip_on_windows.h"
#include "temp_dir.h"

namespace vox {
namespace {

using test::kCaseBlindFileSystem;
using test::TempDir;

TEST(NormalizeSeparators, BackslashesBecomeSlashes) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"SRC\\MAIN.PRG", "SRC/MAIN.PRG"},
               {"\\\\a\\b/c", "//a/b/c"},
               {"a:b.prg", "a:b.prg"},  // ":" is an ordinary character
               {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(NormalizeSeparators(c.in), c.out) << c.in;
}

TEST(NameParts, Table) {
  const struct {
    const char* path;
    const char* dir;
    const char* name;
    const char* ext;
    const char* backup;
  } cases[] = {
      {"MAIN.PRG", "", "MAIN", ".PRG", "MAIN.bak"},
      {"a.tar.gz", "", "a.tar", ".gz", "a.tar.bak"},
      {"noext", "", "noext", "", "noext.bak"},
      {"main.", "", "main", ".", "main.bak"},
      {".profile", "", "", ".profile", ".bak"},
      {"dir/.vimrc.old", "dir/", ".vimrc", ".old", "dir/.vimrc.bak"},
      {"dir/with.dot/name", "dir/with.dot/", "name", "", "dir/with.dot/name.bak"},
      {"dir/with.dot/", "dir/with.dot/", "", "", "dir/with.dot/.bak"},
      {"/abs/src/main.prg", "/abs/src/", "main", ".prg", "/abs/src/main.bak"},
      {"a\\b.prg", "", "a\\b", ".prg", "a\\b.bak"},  // only "/" separates here
      // A drive without a directory is the directory part where there are drives.
      {"B:MAIN.PRG", kDriveLetters ? "B:" : "", kDriveLetters ? "MAIN" : "B:MAIN", ".PRG",
       "B:MAIN.bak"},
      {"//server/share/dir/FILE.PRG", "//server/share/dir/", "FILE", ".PRG",
       "//server/share/dir/FILE.bak"},
      {"//?/C:/dir/FILE.PRG", "//?/C:/dir/", "FILE", ".PRG", "//?/C:/dir/FILE.bak"},
      {"", "", "", "", ".bak"},
      {"a_very_long_file_name.longextension", "", "a_very_long_file_name", ".longextension",
       "a_very_long_file_name.bak"},  // not cut at 8 and 3
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(DirectoryPart(c.path), c.dir);
    EXPECT_EQ(NamePart(c.path), c.name);
    EXPECT_EQ(Extension(c.path), c.ext);
    EXPECT_EQ(BackupName(c.path), c.backup);
  }
}

TEST(IsBackupName, ExtensionBakInAnyCase) {
  const struct {
    const char* name;
    bool backup;
  } cases[] = {
      {"main.bak", true},   {"MAIN.BAK", true},  {"Main.bAk", true},   {"src/x.Bak", true},
      {".bak", true},       {"a.prg.bak", true}, {"main.prg", false},  {"main.bak2", false},
      {"mainbak", false},   {"bak", false},      {"a.bak.prg", false}, {"x.bak/y", false},
      {"x.bak/y.c", false}, {"main.ba", false},  {"main.b@k", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsBackupName(c.name), c.backup) << c.name;
}

TEST(EqualFoldingAscii, OnlyAsciiLettersFold) {
  const struct {
    std::string a;
    std::string b;
    bool equal;
  } cases[] = {
      {"main.prg", "MAIN.PRG", true},
      {"Az", "aZ", true},
      {"", "", true},
      {"a", "ab", false},
      {"[", "{", false},  // differ by 0x20 like letters, but are no letters
      {"@", "`", false},
      {"^", "~", false},
      {"\x81", "\x9A", false},  // a code page 437 pair: not folded
      {"\xC3\xA4", "\xC3\x84", false},
      {std::string("a\0b", 3), std::string("A\0B", 3), true},
      {std::string("a\0b", 3), std::string("A\0C", 3), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EqualFoldingAscii(c.a, c.b), c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(EqualFoldingAscii(c.b, c.a), c.equal) << c.b << " / " << c.a;
  }
}

// The path as ResolvePathChecked spells it on the real disk.
std::string Resolved(std::string_view path) {
  std::string resolved;
  FoldedNames names(RealDisk());
  ResolvePathChecked(names, path, &resolved);
  return resolved;
}

class ResolvePathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tmp_.Write("src/main.prg", "");
    tmp_.Write("src/Main.prg", "");
    tmp_.Write("src/MAIN.PRG", "");
    tmp_.Write("src/only.prg", "");
    tmp_.Write("src/\x81.prg", "");
    tmp_.Write("Docs/Read.Me", "");
    tmp_.MakeDir("empty");
  }
  TempDir tmp_;
};

TEST_F(ResolvePathTest, ExactSpellingElseFirstFoldedMatchElseAsGiven) {
  const std::string t = tmp_.path();
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {t + "/src/main.prg", t + "/src/main.prg"},  // exact wins over the others
      {t + "/src/Main.prg", t + "/src/Main.prg"},
      {t + "/src/MAIN.PRG", t + "/src/MAIN.PRG"},
      {t + "/src/mAiN.pRg", t + "/src/MAIN.PRG"},  // "MAIN.PRG" < "Main.prg" < "main.prg"
      {t + "/SRC/ONLY.PRG", t + "/src/only.prg"},
      {t + "/Src/Only.Prg", t + "/src/only.prg"},
      {t + "/src/new.prg", t + "/src/new.prg"},  // a new name
      {t + "/SRC/New.Prg", t + "/src/New.Prg"},
      {t + "/src/\x9A.prg", t + "/src/\x9A.prg"},  // code page pairs do not fold
      {t + "/docs/read.me", t + "/Docs/Read.Me"},
      {t + "/DOCS/", t + "/Docs/"},                  // the trailing "/" stays
      {t + "/none/MAIN.PRG", t + "/none/MAIN.PRG"},  // under a missing directory
      {t + "/NONE/SRC/ONLY.PRG", t + "/NONE/SRC/ONLY.PRG"},
      {t + "/src/only.prg/X", t + "/src/only.prg/X"},  // under a file
      {t + "/SRC/./ONLY.PRG", t + "/src/./only.prg"},
      {t + "/EMPTY/../SRC/only.PRG", t + "/empty/../src/only.prg"},
      {t + "//SRC//ONLY.PRG", t + "//src//only.prg"},
  };
  // There the three spellings of main.prg are one file, and every name that
  // exists in some case is found as given; so is every new one.
  for (const auto& c : cases)
    EXPECT_EQ(Resolved(c.in), kCaseBlindFileSystem ? c.in : c.out) << c.in;
}

// Windows opens "only.prg." and "only.prg " as only.prg: such a name is the
// file the system opens under it. Elsewhere it is a name of its own.
TEST_F(ResolvePathTest, TrailingDotsAndBlanksAsTheSystemOpensThem) {
  const std::string t = tmp_.path();
  const struct {
    std::string in;
    std::string on_windows;
  } cases[] = {
      {t + "/src/only.prg.", t + "/src/only.prg"},
      {t + "/src/only.prg ", t + "/src/only.prg"},
      {t + "/src/only.prg. .", t + "/src/only.prg"},
      {t + "/src./only.prg", t + "/src/only.prg"},
      {t + "/src/new.prg.", t + "/src/new.prg"},  // a new name as well
      {t + "/src/./only.prg", t + "/src/./only.prg"},
      {t + "/src/../src/only.prg", t + "/src/../src/only.prg"},
  };
  for (const auto& c : cases) {
#ifdef _WIN32
    EXPECT_EQ(Resolved(c.in), c.on_windows) << c.in;
#else
    EXPECT_EQ(Resolved(c.in), c.in) << c.in;
#endif
  }
#ifdef _WIN32
  EXPECT_EQ(BackupName(Resolved(t + "/src/only.prg.")), t + "/src/only.bak");
#endif
}

TEST_F(ResolvePathTest, RelativePathsStartInTheCurrentDirectory) {
  std::string onlyh, docs, dot, none;
  {
    InDirectory in(tmp_.path());
    onlyh = Resolved("SRC/ONLY.PRG");
    docs = Resolved("docs");
    dot = Resolved("./Src/Only.prg");
    none = Resolved("Missing.Prg");
  }
  EXPECT_EQ(onlyh, kCaseBlindFileSystem ? "SRC/ONLY.PRG" : "src/only.prg");
  EXPECT_EQ(docs, kCaseBlindFileSystem ? "docs" : "Docs");
  EXPECT_EQ(dot, kCaseBlindFileSystem ? "./Src/Only.prg" : "./src/only.prg");
  EXPECT_EQ(none, "Missing.Prg");
  EXPECT_EQ(Resolved(""), "");
  EXPECT_EQ(Resolved("/"), "/");
}

TEST_F(ResolvePathTest, LinksAreEntriesLikeAnyOther) {
  if (!tmp_.MakeSymlink("src", "Code") || !tmp_.MakeSymlink("nowhere", "Dangling.prg"))
    GTEST_SKIP() << "no symbolic links to make here";
  EXPECT_EQ(Resolved(tmp_ / "code/ONLY.PRG"), tmp_ / "Code/only.prg");
  EXPECT_EQ(Resolved(tmp_ / "DANGLING.PRG"), tmp_ / "Dangling.prg");
}

TEST_F(ResolvePathTest, AnUnreadableDirectoryLeavesTheNameAsGiven) {
  FaultyDisk disk(RealDisk());
  const std::string src = tmp_ / "src";
  disk.FailWhen(
      [&](DiskOp op, const std::string& path) {
        return op == DiskOp::kListDirectory && path == src + "/";
      },
      EACCES);
  std::string resolved;
  FoldedNames names(disk);
  EXPECT_EQ(ResolvePathChecked(names, tmp_ / "SRC/ONLY.PRG", &resolved),
            kCaseBlindFileSystem ? 0 : EACCES);
  EXPECT_EQ(resolved, tmp_ / (kCaseBlindFileSystem ? "SRC/ONLY.PRG" : "src/ONLY.PRG"));
  EXPECT_EQ(disk.fired(), !kCaseBlindFileSystem);
  // A new name is looked for in the listing everywhere.
  disk.Reset();
  disk.FailWhen(
      [&](DiskOp op, const std::string& path) {
        return op == DiskOp::kListDirectory && path == tmp_ / "src/";
      },
      EACCES);
  EXPECT_EQ(ResolvePathChecked(names, tmp_ / "src/NEW.PRG", &resolved), EACCES);
  EXPECT_EQ(resolved, tmp_ / "src/NEW.PRG");
  EXPECT_TRUE(disk.fired());
}

// Where names have UNC roots, the server and the share (or the device form's
// "?" and drive) are taken as given: a server cannot be listed for its
// shares, nor "//" for its servers. Elsewhere "//" is the root directory.
TEST(ResolveUncPath, TheRootIsNeverSearched) {
  const struct {
    const char* path;
    const char* root;  // where names have UNC roots
  } cases[] = {
      {"//server/share/dir/FILE.PRG", "//server/share/"},
      {"//Server/Share/FILE.PRG", "//Server/Share/"},
      {"//?/C:/dir/FILE.PRG", "//?/C:/"},
      {"//./C:/dir/FILE.PRG", "//./C:/"},
      {"//?/UNC/server/share/dir/FILE.PRG", "//?/UNC/server/share/"},
      {"//?/unc/server/share/FILE.PRG", "//?/unc/server/share/"},
      {"//server/share", "//server/share"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string root = kUncNames ? c.root : "//";
    // Nothing exists: every look fails as on a server that is not there.
    std::vector<std::string> looked_at;
    FaultyDisk disk(RealDisk());
    disk.FailWhen(
        [&](DiskOp, const std::string& path) {
          looked_at.push_back(path);
          return true;
        },
        ENOENT);
    std::string resolved;
    FoldedNames names(disk);
    EXPECT_EQ(ResolvePathChecked(names, c.path, &resolved), 0);
    EXPECT_EQ(resolved, c.path);
    for (const std::string& path : looked_at) {
      EXPECT_EQ(path.substr(0, root.size()), root) << path;
    }
    if (root.size() < std::string_view(c.path).size()) {
      EXPECT_FALSE(looked_at.empty());
    }
  }
}

}  // namespace
}  // namespace vox
