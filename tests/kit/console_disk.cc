#include "console_disk.h"

#include <cerrno>

#include "platform.h"

namespace vox::test {

int ConsoleDisk::Write(Fd fd, const char* data, size_t size) {
  if (fd == kStandardOutput) {
    if (stdout_error != 0) return stdout_error;
    out.append(data, size);
    screen.append(data, size);
    return 0;
  }
  if (fd == kStandardError) {
    err_raw.append(data, size);
    // The console ends its lines in CR LF on Windows; the tests compare the
    // lines in the form of the other platforms.
    std::string text(data, size);
    if (kConsoleCrLf) {
      for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
    }
    err += text;
    screen += text;
    return 0;
  }
  return FaultyDisk::Write(fd, data, size);
}

bool ConsoleDisk::IsTerminal(Fd fd) {
  if (fd == kStandardOutput) return stdout_is_terminal;
  if (fd == kStandardError) return true;
  return FaultyDisk::IsTerminal(fd);
}

int ConsoleDisk::FdStat(Fd fd, FileStatus* status) {
  if (fd == kStandardOutput) return stdout_file.empty() ? EBADF : Stat(stdout_file, status);
  return FaultyDisk::FdStat(fd, status);
}

}  // namespace vox::test
