// Windows' own failure codes as the programs meet them: the codes by which a
// volume refuses hard links (FAT, network shares, another volume) make the
// safe rewrite copy the backup; a real refusal stays a failure.
#include "win32_errors.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>
#include <string>
#include <vector>

#include "failure.h"
#include "faulty_disk.h"
#include "folded_names.h"
#include "safe_rewrite.h"
#include "temp_dir.h"

namespace vox {
namespace {

using test::TempDir;

// Several codes share one errno value, so the original code cannot be recovered from it. ENOTSUP,
// EXDEV and EMLINK matter most here: the safe rewrite answers them with a copied backup, as the
// next test shows.
TEST(Win32Errors, Table) {
  const struct {
    unsigned long code;
    int error;
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, ENOENT},
      {ERROR_PATH_NOT_FOUND, ENOENT},
      {ERROR_BAD_NETPATH, ENOENT},
      {ERROR_BAD_NET_NAME, ENOENT},
      {ERROR_ACCESS_DENIED, EACCES},
      {ERROR_SHARING_VIOLATION, kInUse},
      {ERROR_LOCK_VIOLATION, kInUse},
      {ERROR_DISK_FULL, ENOSPC},
      {ERROR_HANDLE_DISK_FULL, ENOSPC},
      {ERROR_WRITE_PROTECT, EROFS},
      {ERROR_NO_DATA, EPIPE},
      {ERROR_PIPE_NOT_CONNECTED, EPIPE},
      {ERROR_INVALID_FUNCTION, ENOTSUP},
      {ERROR_NOT_SUPPORTED, ENOTSUP},
      {ERROR_NOT_SAME_DEVICE, EXDEV},
      {ERROR_TOO_MANY_LINKS, EMLINK},
      {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
      {ERROR_CRC, EIO},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrnoFromWin32(c.code), c.error) << c.code;
}

// A rewrite whose Link fails as CreateHardLinkW fails there.
TEST(Win32Errors, HardLinkRefusalsGiveACopiedBackup) {
  const struct {
    const char* where;
    unsigned long code;
    bool copied;
  } cases[] = {
      {"FAT volume", ERROR_INVALID_FUNCTION, true},    {"network share", ERROR_NOT_SUPPORTED, true},
      {"another volume", ERROR_NOT_SAME_DEVICE, true}, {"1023 links", ERROR_TOO_MANY_LINKS, true},
      {"access denied", ERROR_ACCESS_DENIED, false},   {"disk full", ERROR_DISK_FULL, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    TempDir dir;
    dir.Write("main.prg", "old\r\n");
    dir.Write("main.bak", "older\r\n");
    FaultyDisk disk(RealDisk());
    // Only linking fails, whatever the path. The other operations reach the real disk, so copying
    // the backup can succeed.
    disk.FailWhen([](DiskOp op, const std::string&) { return op == DiskOp::kLink; },
                  ErrnoFromWin32(c.code));
    FoldedNames names(disk);
    // The rewrite works through the folded names and these through the faulty disk; declared in
    // this order, they are destroyed in reverse.
    SourceRewrite rewrite(names);
    ASSERT_EQ(rewrite.Begin(dir / "main.prg"), 0);
    std::string line;
    // Each line is changed, so there is a real rewrite to commit: "old" becomes "new old".
    while (rewrite.reader().ReadSourceLine(&line) != ReadResult::kEnd)
      rewrite.writer().WriteLine("new " + line);
    const int error = rewrite.Commit();
    // Without this check, a rewrite that never tried to link would pass the copied cases too.
    EXPECT_TRUE(disk.fired());
    if (c.copied) {
      EXPECT_EQ(error, 0);
      EXPECT_EQ(dir.Read("main.prg"), "new old\r\n");
      EXPECT_EQ(dir.Read("main.bak"), "old\r\n");
    } else {
      // On a real refusal Commit hands back the link's own error, and both the source and the
      // older backup keep their contents.
      EXPECT_EQ(error, ErrnoFromWin32(c.code));
      EXPECT_EQ(dir.Read("main.prg"), "old\r\n");
      EXPECT_EQ(dir.Read("main.bak"), "older\r\n");
    }
    // Holds for both outcomes: no temporary file is left beside the source and its backup.
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"main.bak", "main.prg"}));
  }
}

}  // namespace
}  // namespace vox
