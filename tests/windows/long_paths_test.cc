// Paths beyond MAX_PATH: the Win32 calls get them in the \\?\ form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "disk.h"
#include "temp_dir.h"
#include "win32_names.h"

namespace vox {
namespace {

using test::TempDir;

TEST(LongPathForm, Table) {
  const std::wstring dirs = std::wstring(300, L'd');
  const struct {
    std::wstring in;
    std::wstring out;
  } cases[] = {
      {L"C:/short/MAIN.PRG", L"C:/short/MAIN.PRG"},
      {L"C:/" + std::wstring(256, L'x'), L"C:/" + std::wstring(256, L'x')},  // 259 characters
      {L"C:/" + std::wstring(257, L'x'), L"\\\\?\\C:\\" + std::wstring(257, L'x')},
      {L"c:\\" + dirs + L"/src/MAIN.PRG", L"\\\\?\\c:\\" + dirs + L"\\src\\MAIN.PRG"},
      {L"C:/" + dirs + L"/", L"\\\\?\\C:\\" + dirs + L"\\"},
      {L"//server/share/" + dirs, L"\\\\?\\UNC\\server\\share\\" + dirs},
      {L"\\\\server\\share\\" + dirs, L"\\\\?\\UNC\\server\\share\\" + dirs},
      // Left to the system: relative, already a device form, "." or "..",
      // or an empty component.
      {dirs + L"/MAIN.PRG", dirs + L"/MAIN.PRG"},
      {L"C:" + dirs, L"C:" + dirs},
      {L"\\\\?\\C:\\" + dirs, L"\\\\?\\C:\\" + dirs},
      {L"//?/C:/" + dirs, L"//?/C:/" + dirs},
      {L"//./C:/" + dirs, L"//./C:/" + dirs},
      {L"C:/" + dirs + L"/../MAIN.PRG", L"C:/" + dirs + L"/../MAIN.PRG"},
      {L"C:/" + dirs + L"/./MAIN.PRG", L"C:/" + dirs + L"/./MAIN.PRG"},
      {L"C:/" + dirs + L"//MAIN.PRG", L"C:/" + dirs + L"//MAIN.PRG"},
  };
  for (const auto& c : cases) EXPECT_TRUE(LongPathForm(c.in) == c.out) << c.in.size();
}

// A source deep in a tree is rewritten like any other (wine does not enforce
// MAX_PATH, so here this shows that the long form is understood).
TEST(LongPathForm, FilesBeyondMaxPathCanBeWorkedWith) {
  TempDir dir;
  std::string deep;
  while ((dir / deep).size() < 300) deep += std::string(40, 'd') + "/";
  dir.MakeDir(deep);
  const std::string path = dir / (deep + "MAIN.PRG");
  ASSERT_GT(path.size(), 300u);
  Disk& disk = RealDisk();
  Fd fd = -1;
  ASSERT_EQ(disk.CreateExclusive(path + ".new", 0644, &fd), 0);
  ASSERT_EQ(disk.Write(fd, "new\r\n", 5), 0);
  ASSERT_EQ(disk.Close(fd), 0);
  ASSERT_EQ(disk.Rename(path + ".new", path), 0);
  ASSERT_EQ(disk.Link(path, path + ".bak"), 0);
  FileStatus status;
  ASSERT_EQ(disk.Stat(path, &status), 0);
  EXPECT_EQ(status.size, 5u);
  EXPECT_EQ(status.links, 2u);
  std::vector<std::string> names;
  ASSERT_EQ(disk.ListDirectory(dir / deep, &names), 0);
  EXPECT_EQ(names.size(), 2u);
  EXPECT_EQ(disk.Unlink(path + ".bak"), 0);
  EXPECT_EQ(test::ReadFile(path), "new\r\n");
}

}  // namespace
}  // namespace vox
