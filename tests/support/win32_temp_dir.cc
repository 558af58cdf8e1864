// The checks of TempDir on Windows.
#include <gtest/gtest.h>
#include <windows.h>

#include <stdexcept>
#include <string>

#include "temp_dir.h"
#include "win32_names.h"

namespace vox::test {
namespace {

std::wstring Native(const std::string& bytes) {
  std::wstring wide;
  if (WideName(bytes, &wide) != 0) throw std::runtime_error("no wide form: " + bytes);
  return wide;
}

}  // namespace

void TempDir::MakeReadOnly(std::string_view name) const {
  EXPECT_TRUE(SetFileAttributesW(Native(*this / name).c_str(), FILE_ATTRIBUTE_READONLY)) << name;
}

// Returns false without failing the test, so the caller has to look at the result before it relies
// on the link.
bool TempDir::MakeSymlink(std::string_view, std::string_view) const { return false; }

std::string TempDir::Stamp(std::string_view name) const {
  // Access 0 is enough to query a file's information. FILE_FLAG_BACKUP_SEMANTICS is needed to open
  // a directory, which Stamps may pass here too.
  const HANDLE h = CreateFileW(Native(*this / name).c_str(), 0,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  EXPECT_NE(h, INVALID_HANDLE_VALUE) << name;
  // Zeroed, so that a failed open still gives a defined stamp after the recorded failure.
  BY_HANDLE_FILE_INFORMATION info{};
  if (h != INVALID_HANDLE_VALUE) {
    GetFileInformationByHandle(h, &info);
    CloseHandle(h);
  }
  const uint64_t written =
      (uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) | info.ftLastWriteTime.dwLowDateTime;
  // The file index plays the part of the inode number: a file replaced by another one gets a
  // different stamp even with equal content and time.
  const uint64_t index = (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  const std::string content = IsDirectory(name) ? std::string() : Read(name);
  return content + "|" + std::to_string(written) + "|" + std::to_string(index);
}

void SetModificationTime(const std::string& path, int64_t ns) {
  // 100-nanosecond steps since 1601-01-01.
  const uint64_t ticks = static_cast<uint64_t>(ns / 100 + 116444736000000000);
  // An `ns` of 0 gives 116444736000000000 ticks, the start of 1970; 250 ns add 2 ticks, the
  // remaining 50 being cut off.
  const FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  const HANDLE h = CreateFileW(Native(path).c_str(), FILE_WRITE_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  // ASSERT_NE returns from this function, so the calls below never see an invalid handle; the
  // calling test itself goes on.
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
  // The two null pointers leave the creation and access times unchanged.
  EXPECT_TRUE(SetFileTime(h, nullptr, nullptr, &time)) << path;
  CloseHandle(h);
}

}  // namespace vox::test
