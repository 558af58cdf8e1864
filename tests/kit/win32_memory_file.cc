// MemoryFile on Windows: a temporary file that the system keeps in memory
// where it can and deletes when it is closed.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <stdexcept>

#include "memory_file.h"

namespace vox::test {
namespace {

int OpenScratchFile() {
  wchar_t dir[MAX_PATH + 1];
  wchar_t name[MAX_PATH + 1];
  if (GetTempPathW(MAX_PATH + 1, dir) == 0 || GetTempFileNameW(dir, L"vox", 0, name) == 0)
    return -1;
  const HANDLE handle = CreateFileW(
      name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return -1;
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
  if (fd < 0) CloseHandle(handle);
  return fd;
}

}  // namespace

MemoryFile::MemoryFile(std::string_view content) : fd_(OpenScratchFile()) {
  if (fd_ < 0) throw std::runtime_error("cannot create a scratch file");
  Fill(content);
}

void MemoryFile::Fill(std::string_view content) const {
  if (RealDisk().Write(fd_, content.data(), content.size()) != 0 || _lseek(fd_, 0, SEEK_SET) != 0)
    throw std::runtime_error("cannot fill a scratch file");
}

}  // namespace vox::test
