// MemoryOutput for the Windows build: a temporary file that the system keeps
// in memory where it can and deletes when it is closed.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <stdexcept>
#include <string>

#include "memory_output.h"

namespace vox::testing {
namespace {

int OpenScratchFile() {
  // GetTempPathW may need MAX_PATH + 1 characters with the final null, so both buffers have that
  // size.
  wchar_t dir[MAX_PATH + 1];
  wchar_t name[MAX_PATH + 1];
  if (GetTempPathW(MAX_PATH + 1, dir) == 0 || GetTempFileNameW(dir, L"vox", 0, name) == 0)
    return -1;
  // GetTempFileNameW with 0 has already created an empty file to reserve the name, so it is opened
  // again here with CREATE_ALWAYS.
  const HANDLE handle = CreateFileW(
      name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return -1;
  // From here the descriptor owns the handle: _close closes both, and that deletes the file.
  // Binary mode keeps line ends as written.
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
  if (fd < 0) CloseHandle(handle);
  return fd;
}

}  // namespace

MemoryOutput::MemoryOutput(LineEnd end) : fd_(OpenScratchFile()) {
  if (fd_ < 0) throw std::runtime_error("cannot create a scratch file");
  file_ = new OutputFile(RealDisk(), fd_, end);
}

MemoryOutput::~MemoryOutput() {
  // The OutputFile works on fd_, so it goes before the descriptor is closed.
  delete file_;
  _close(fd_);
}

std::string MemoryOutput::Contents() {
  // Bytes still buffered in the OutputFile would be missing from the file without this flush.
  file_->Flush();
  std::string bytes;
  char buffer[65536];
  for (;;) {
    size_t got = 0;
    if (RealDisk().ReadAt(fd_, buffer, sizeof buffer, bytes.size(), &got) != 0 || got == 0) break;
    bytes.append(buffer, got);
  }
  return bytes;
}

}  // namespace vox::testing
