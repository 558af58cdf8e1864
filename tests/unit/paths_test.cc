#include "paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "faulty_disk.h"
#include "temp_dir.h"

namespace vox {
namespace {

using testing::TempDir;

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
      {"B:MAIN.PRG", "", "B:MAIN", ".PRG", "B:MAIN.bak"},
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
  ResolvePathChecked(RealDisk(), path, &resolved);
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
  for (const auto& c : cases) EXPECT_EQ(Resolved(c.in), c.out) << c.in;
}

TEST_F(ResolvePathTest, RelativePathsStartInTheCurrentDirectory) {
  char previous[4096];
  ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(::chdir(tmp_.path().c_str()), 0);
  const std::string onlyh = Resolved("SRC/ONLY.PRG");
  const std::string docs = Resolved("docs");
  const std::string dot = Resolved("./Src/Only.prg");
  const std::string none = Resolved("Missing.Prg");
  ASSERT_EQ(::chdir(previous), 0);
  EXPECT_EQ(onlyh, "src/only.prg");
  EXPECT_EQ(docs, "Docs");
  EXPECT_EQ(dot, "./src/only.prg");
  EXPECT_EQ(none, "Missing.Prg");
  EXPECT_EQ(Resolved(""), "");
  EXPECT_EQ(Resolved("/"), "/");
}

TEST_F(ResolvePathTest, LinksAreEntriesLikeAnyOther) {
  ASSERT_EQ(::symlink("src", (tmp_ / "Code").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", (tmp_ / "Dangling.prg").c_str()), 0);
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
  EXPECT_EQ(ResolvePathChecked(disk, tmp_ / "SRC/ONLY.PRG", &resolved), EACCES);
  EXPECT_EQ(resolved, tmp_ / "src/ONLY.PRG");
  EXPECT_TRUE(disk.fired());
}

}  // namespace
}  // namespace vox
