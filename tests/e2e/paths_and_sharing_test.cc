// Absolute names, written with either separator, in patterns and in file
// headers; and, on Windows, UNC names and a source that another program
// holds open.
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <string>
#include <vector>

#include "lines.h"
#include "run_process.h"
#include "temp_dir.h"

namespace vox {
namespace {

using test::Lines;
using test::RunIn;
using test::RunResult;
using test::TempDir;

const std::string kHelloUs = Lines({"? 'Hello'  && VOX(us)", "*? 'Hallo'  && VOX(de)"});
const std::string kHelloDe = Lines({"  ? 'Hallo'  && VOX(de)", "*? 'Hello'  && VOX(us)"});

std::string WithBackslashes(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

// On Windows the temporary directory has a drive letter ("C:/users/..."), so
// these are drive-letter patterns and headers there.
TEST(AbsoluteNames, PatternAndHeaderWithEitherSeparator) {
  TempDir work;
  TempDir sources;
  sources.Write("A.PRG", kHelloUs);
  sources.Write("B.PRG", kHelloUs);

  const RunResult swap = RunIn(VOXSWAP_PATH, {WithBackslashes(sources / "A.PRG"), "VOX(de)"}, work);
  EXPECT_EQ(swap.exit_code, 0) << swap.err;
  EXPECT_EQ(sources.Read("A.PRG"), kHelloDe);

  work.Write("t.vox", Lines({"*==>  File  [" + WithBackslashes(sources / "B.PRG") + "]",
                             "[]---[1:2]", "? 'Hallo Welt'  && VOX(de)", "? 'Hello'  && VOX(us)"}));
  const RunResult apply = RunIn(VOXAPPLY_PATH, {"t.vox", "VOX(de)"}, work);
  EXPECT_EQ(apply.exit_code, 0) << apply.err;
  EXPECT_EQ(sources.Read("B.PRG"),
            Lines({"  ? 'Hallo Welt'  && VOX(de)", "*? 'Hello'  && VOX(us)"}));
  EXPECT_EQ(sources.Read("B.bak"), kHelloUs);
  EXPECT_EQ(work.List(), std::vector<std::string>{"t.vox"});
}

// Windows opens "A.PRG.", "A.PRG " and "a.prg.." as A.PRG: given such a
// name, the programs work on that file, and its backup is A.bak. Elsewhere
// it names no file.
TEST(TrailingDots, ANameIsTheFileTheSystemOpensUnderIt) {
  for (const std::string name : {"A.PRG.", "A.PRG ", "a.prg.."}) {
    SCOPED_TRACE("\"" + name + "\"");
    TempDir dir;
    dir.Write("A.PRG", kHelloUs);
    const RunResult swap = RunIn(VOXSWAP_PATH, {name, "VOX(de)"}, dir);
    dir.Write("B.PRG", kHelloUs);
    dir.Write("t.vox", Lines({"*==>  File  [B.PRG" + name.substr(5) + "]", "[]---[1:2]",
                              "? 'Hallo Welt'  && VOX(de)", "? 'Hello'  && VOX(us)"}));
    const RunResult apply = RunIn(VOXAPPLY_PATH, {"t.vox", "VOX(de)"}, dir);
#ifdef _WIN32
    EXPECT_EQ(swap.exit_code, 0) << swap.err;
    EXPECT_EQ(swap.err, "");
    EXPECT_EQ(dir.Read("A.PRG"), kHelloDe);
    EXPECT_EQ(apply.exit_code, 0) << apply.err;
    EXPECT_EQ(dir.Read("B.PRG"), Lines({"  ? 'Hallo Welt'  && VOX(de)", "*? 'Hello'  && VOX(us)"}));
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"A.PRG", "A.bak", "B.PRG", "B.bak", "t.vox"}));
#else
    EXPECT_EQ(swap.exit_code, 1);
    EXPECT_EQ(swap.err, "VOXswap: " + name + ": No such file or directory\n");
    EXPECT_EQ(apply.exit_code, 1);
    EXPECT_EQ(dir.Read("A.PRG"), kHelloUs);
    EXPECT_EQ(dir.Read("B.PRG"), kHelloUs);
#endif
  }
}

#ifdef _WIN32
// "C:*.PRG" names the files of drive C's current directory, as on DOS; the
// names shown keep the drive.
TEST(DriveLetters, PatternWithADriveAndNoDirectory) {
  TempDir dir;
  ASSERT_EQ(dir.path().substr(1, 2), ":/");
  const std::string drive = dir.path().substr(0, 2);
  dir.Write("A.PRG", kHelloUs);
  dir.Write("A.CH", std::string(250, 'x') + "\r\n");
  const RunResult r = RunIn(VOXSWAP_PATH, {drive + "*.*", "VOX(de)"}, dir);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "VOXrep: line too long in file A.CH (0)\nVOXrep: file scanning aborted!!!\n");
  EXPECT_EQ(dir.Read("A.PRG"), kHelloDe);
  EXPECT_EQ(dir.Read("A.bak"), kHelloUs);

  const RunResult rep = RunIn(VOXREP_PATH, {drive + "A.PRG", "VOX(de)"}, dir);
  EXPECT_EQ(rep.exit_code, 0) << rep.err;
  EXPECT_EQ(rep.out.rfind("*==>  File  [" + drive + "A.PRG]  && VOX(de)\r\n", 0), 0u) << rep.out;
}

// Headers naming files by UNC names: a share that cannot be reached (wine has
// none, nor has a test machine) is reported under the header's spelling and
// its section skipped; the device forms of a drive path ("\\?\C:\...",
// "\\.\C:\...") name the file as the drive path does.
TEST(UncNames, HeadersOnSharesAndInDeviceForms) {
  TempDir work;
  TempDir sources;
  const std::string a = WithBackslashes(sources / "A.PRG");
  const std::string b = WithBackslashes(sources / "B.PRG");
  sources.Write("A.PRG", kHelloUs);
  sources.Write("B.PRG", kHelloUs);
  const std::string share = "\\\\server\\share\\dir\\FILE.PRG";
  auto section = [](const std::string& name) {
    return Lines({"*==>  File  [" + name + "]", "[]---[1:2]", "? 'Hallo Welt'  && VOX(de)",
                  "? 'Hello'  && VOX(us)"});
  };
  work.Write("t.vox", section("\\\\?\\" + a) + section(share) + section("\\\\.\\" + b));
  const RunResult r = RunIn(VOXAPPLY_PATH, {"t.vox", "VOX(de)"}, work);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "VOXapply: " + share + ": No such file or directory\n");
  const std::string applied = Lines({"  ? 'Hallo Welt'  && VOX(de)", "*? 'Hello'  && VOX(us)"});
  EXPECT_EQ(sources.Read("A.PRG"), applied);
  EXPECT_EQ(sources.Read("B.PRG"), applied);
  EXPECT_EQ(sources.Read("A.bak"), kHelloUs);
  EXPECT_EQ(sources.Read("B.bak"), kHelloUs);
  EXPECT_EQ(sources.List(), (std::vector<std::string>{"A.PRG", "A.bak", "B.PRG", "B.bak"}));
  EXPECT_EQ(work.List(), std::vector<std::string>{"t.vox"});

  // A pattern on a share that cannot be reached names no file.
  const RunResult swap = RunIn(VOXSWAP_PATH, {"\\\\server\\share\\*.PRG", "VOX(de)"}, work);
  EXPECT_EQ(swap.exit_code, 0) << swap.err;
  EXPECT_EQ(swap.err, "");
  const RunResult named = RunIn(VOXSWAP_PATH, {share, "VOX(de)"}, work);
  EXPECT_EQ(named.exit_code, 1);
  EXPECT_EQ(named.err, "VOXswap: " + share + ": No such file or directory\n");
  EXPECT_EQ(work.List(), std::vector<std::string>{"t.vox"});
}

// An editor that holds a source open without delete sharing: the source
// cannot be replaced. It is reported and left as it was; the run goes on.
TEST(Sharing, SourceHeldOpenByAnotherProgramIsLeftAsItWas) {
  TempDir dir;
  dir.Write("A.PRG", kHelloUs);
  dir.Write("B.PRG", kHelloUs);
  std::wstring wide;
  for (char c : WithBackslashes(dir / "A.PRG")) wide.push_back(static_cast<wchar_t>(c));
  const HANDLE held = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const RunResult r = RunIn(VOXSWAP_PATH, {"*.PRG", "VOX(de)"}, dir);
  CloseHandle(held);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("VOXswap: A.PRG: "), std::string::npos) << r.err;
  EXPECT_EQ(dir.Read("A.PRG"), kHelloUs);
  EXPECT_EQ(dir.Read("B.PRG"), kHelloDe);
  const std::vector<std::string> names = dir.List();
  EXPECT_TRUE(std::none_of(names.begin(), names.end(),
                           [](const std::string& n) { return n.rfind(".vox-", 0) == 0; }));
}
#endif

}  // namespace
}  // namespace vox
