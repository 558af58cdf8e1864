// The Disk of the Windows build: the Win32 wide-character API. Descriptors
// are C runtime descriptors over Win32 handles (0, 1 and 2 are the standard
// handles); names are bytes converted by the one rule of win32_names.h.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <limits>

#include "disk.h"
#include "failure.h"
#include "win32_errors.h"
#include "win32_names.h"

namespace vox {

int ErrnoFromWin32(unsigned long error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_CANNOT_MAKE:
    case ERROR_NETWORK_ACCESS_DENIED:
      return EACCES;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_PARAMETER:
    case ERROR_NEGATIVE_SEEK:
      return EINVAL;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return kInUse;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED:
      return EPIPE;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_INVALID_FUNCTION:
    case ERROR_NOT_SUPPORTED:
      return ENOTSUP;
    case ERROR_TOO_MANY_LINKS:
      return EMLINK;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    default:
      return EIO;
  }
}

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kMaxChunk = DWORD{1} << 30;  // bytes per ReadFile or WriteFile
// 100-nanosecond intervals between 1601-01-01 and 1970-01-01.
constexpr int64_t kEpochDifference = 116444736000000000;

int LastErrno() { return ErrnoFromWin32(GetLastError()); }

HANDLE HandleOf(Fd fd) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(fd));  // INVALID_HANDLE_VALUE when none
}

// Owns a handle that is only looked at, not given out as a descriptor.
class ScopedHandle {
 public:
  explicit ScopedHandle(HANDLE handle) : handle_(handle) {}
  ~ScopedHandle() {
    if (valid()) CloseHandle(handle_);
  }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

int64_t NanosecondsSinceEpoch(const FILETIME& time) {
  const int64_t ticks =
      static_cast<int64_t>((static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
  return (ticks - kEpochDifference) * 100;
}

// The read-only attribute is the owner's write bit; the other bits follow it.
uint32_t ModeOf(DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return 0755;
  const unsigned write = (attributes & FILE_ATTRIBUTE_READONLY) ? 0 : 0200;
  return 0444 | write;
}

// Whether a reparse point is a symbolic link (not, say, a deduplicated file).
bool IsSymbolicLink(HANDLE handle, DWORD attributes) {
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return false;
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag)) return false;
  return tag.ReparseTag == IO_REPARSE_TAG_SYMLINK;
}

int FillStatus(HANDLE handle, bool link_itself, FileStatus* status) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return LastErrno();
  *status = FileStatus{};
  const bool directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  status->is_symlink = link_itself && IsSymbolicLink(handle, info.dwFileAttributes);
  status->is_directory = directory && !status->is_symlink;
  // Devices (NUL, CON, COM1) are no regular files.
  status->is_regular = !directory && !status->is_symlink && GetFileType(handle) == FILE_TYPE_DISK;
  status->mode = ModeOf(info.dwFileAttributes);
  status->id = FileId{info.dwVolumeSerialNumber,
                      (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
  status->size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  status->links = info.nNumberOfLinks;
  status->mtime_ns = NanosecondsSinceEpoch(info.ftLastWriteTime);
  return 0;
}

// Gives `handle` a C runtime descriptor, which then owns it.
int Adopt(HANDLE handle, int flags, Fd* fd) {
  const int opened = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
  if (opened < 0) {
    CloseHandle(handle);
    return EMFILE;
  }
  *fd = opened;
  return 0;
}

// A path to open, or the reason it has no wide form.
int Wide(const std::string& path, std::wstring* wide) {
  if (path.find('\0') != std::string::npos) return EINVAL;
  if (const int error = WideName(path, wide); error != 0) return error;
  *wide = LongPathForm(*wide);
  return 0;
}

int StatPath(const std::string& path, bool link_itself, FileStatus* status) {
  std::wstring wide;
  if (const int error = Wide(path, &wide); error != 0) return error;
  DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;  // directories open too
  if (link_itself) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
  ScopedHandle handle(CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                  OPEN_EXISTING, flags, nullptr));
  if (!handle.valid()) return LastErrno();
  return FillStatus(handle.get(), link_itself, status);
}

std::wstring SearchPattern(const std::wstring& dir) {
  std::wstring pattern = dir;
  if (!pattern.empty() && pattern.back() != L'/' && pattern.back() != L'\\' &&
      pattern.back() != L':')
    pattern += L'\\';
  pattern += L'*';
  return pattern;
}

// Whether `dir`, given with or without a separator at its end, names a file
// that is no directory.
bool IsFile(std::wstring dir) {
  while (dir.size() > 1 && (dir.back() == L'/' || dir.back() == L'\\') &&
         dir[dir.size() - 2] != L':')
    dir.pop_back();
  const DWORD attributes = GetFileAttributesW(dir.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

class Win32Disk final : public Disk {
 public:
  int OpenRead(const std::string& path, Fd* fd) override {
    std::wstring wide;
    if (const int error = Wide(path, &wide); error != 0) return error;
    const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      // A directory cannot be opened as a file: say so, as POSIX does.
      if (error == ERROR_ACCESS_DENIED) {
        const DWORD attributes = GetFileAttributesW(wide.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
          return EISDIR;
      }
      return ErrnoFromWin32(error);
    }
    return Adopt(handle, _O_RDONLY, fd);
  }

  int CreateExclusive(const std::string& path, uint32_t mode, Fd* fd) override {
    std::wstring wide;
    if (const int error = Wide(path, &wide); error != 0) return error;
    const DWORD attributes = (mode & S_IWUSR) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
    // Shared for deletion too, so that the file can be renamed or removed
    // while it is open.
    const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES, kShareAll,
                                      nullptr, CREATE_NEW, attributes, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return LastErrno();
    return Adopt(handle, _O_WRONLY, fd);
  }

  int Read(Fd fd, char* buffer, size_t size, size_t* got) override {
    const HANDLE handle = HandleOf(fd);
    if (handle == INVALID_HANDLE_VALUE) return EBADF;
    DWORD n = 0;
    const DWORD want = size < kMaxChunk ? static_cast<DWORD>(size) : kMaxChunk;
    if (!ReadFile(handle, buffer, want, &n, nullptr)) {
      const DWORD error = GetLastError();
      // The writing end of a pipe closed: the end of the input.
      if (error != ERROR_BROKEN_PIPE && error != ERROR_HANDLE_EOF) return ErrnoFromWin32(error);
      n = 0;
    }
    *got = n;
    return 0;
  }

  int ReadAt(Fd fd, char* buffer, size_t size, uint64_t offset, size_t* got) override {
    if (offset > static_cast<uint64_t>(std::numeric_limits<LONGLONG>::max())) return EINVAL;
    const HANDLE handle = HandleOf(fd);
    if (handle == INVALID_HANDLE_VALUE) return EBADF;
    // A pipe or a console has no positions, as a POSIX pipe has none.
    if (GetFileType(handle) != FILE_TYPE_DISK) return ESPIPE;
    // A positioned read moves the file pointer of a synchronous handle; the
    // sequential reading goes on from where it was.
    LARGE_INTEGER zero{};
    LARGE_INTEGER position{};
    if (!SetFilePointerEx(handle, zero, &position, FILE_CURRENT)) return LastErrno();
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD n = 0;
    const DWORD want = size < kMaxChunk ? static_cast<DWORD>(size) : kMaxChunk;
    int result = 0;
    if (!ReadFile(handle, buffer, want, &n, &at)) {
      const DWORD error = GetLastError();
      if (error != ERROR_HANDLE_EOF) result = ErrnoFromWin32(error);
      n = 0;
    }
    if (!SetFilePointerEx(handle, position, nullptr, FILE_BEGIN) && result == 0)
      result = LastErrno();
    if (result == 0) *got = n;
    return result;
  }

  int Write(Fd fd, const char* data, size_t size) override {
    const HANDLE handle = HandleOf(fd);
    if (handle == INVALID_HANDLE_VALUE) return EBADF;
    while (size > 0) {
      const DWORD chunk = size < kMaxChunk ? static_cast<DWORD>(size) : kMaxChunk;
      DWORD n = 0;
      if (!WriteFile(handle, data, chunk, &n, nullptr)) return LastErrno();
      // A write that takes nothing would be retried for ever.
      if (n == 0) return EIO;
      data += n;
      size -= n;
    }
    return 0;
  }

  int Close(Fd fd) override { return _close(fd) == 0 ? 0 : errno; }

  int Stat(const std::string& path, FileStatus* status) override {
    return StatPath(path, false, status);
  }

  int LinkStat(const std::string& path, FileStatus* status) override {
    return StatPath(path, true, status);
  }

  int FdStat(Fd fd, FileStatus* status) override {
    const HANDLE handle = HandleOf(fd);
    if (handle == INVALID_HANDLE_VALUE) return EBADF;
    return FillStatus(handle, false, status);
  }

  // The targets of Windows symbolic links (drive letters, \??\ prefixes) are
  // not yet understood above the seam; a linked source is refused, not
  // followed to a wrong place.
  int ReadLink(const std::string&, std::string*) override { return ENOSYS; }

  int ListDirectory(const std::string& dir, std::vector<std::string>* names) override {
    std::wstring wide;
    if (const int error = Wide(dir, &wide); error != 0) return error;
    WIN32_FIND_DATAW entry{};
    const HANDLE search =
        FindFirstFileExW(SearchPattern(wide).c_str(), FindExInfoBasic, &entry,
                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    names->clear();
    if (search == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      // A drive's empty root has not even "." and "..".
      if (error == ERROR_FILE_NOT_FOUND) return 0;
      // A file is no directory, as POSIX says, whatever reason the system
      // gives for not searching it (wine: an invalid name).
      if (IsFile(wide)) return ENOTDIR;
      return ErrnoFromWin32(error);
    }
    int result = 0;
    do {
      const std::wstring_view name = entry.cFileName;
      if (name == L"." || name == L"..") continue;
      std::string bytes;
      // A name the code page cannot hold would be listed as another name.
      if (const int error = NarrowName(name, &bytes); error != 0) {
        result = error;
        break;
      }
      names->push_back(std::move(bytes));
    } while (FindNextFileW(search, &entry));
    if (result == 0 && GetLastError() != ERROR_NO_MORE_FILES) result = LastErrno();
    FindClose(search);
    if (result != 0) names->clear();
    return result;
  }

  int Link(const std::string& from, const std::string& to) override {
    std::wstring wide_from;
    std::wstring wide_to;
    if (const int error = Wide(from, &wide_from); error != 0) return error;
    if (const int error = Wide(to, &wide_to); error != 0) return error;
    // A link to a file that another program holds open without delete
    // sharing could be neither renamed nor removed again.
    if (HeldOpen(wide_from)) return kInUse;
    return CreateHardLinkW(wide_to.c_str(), wide_from.c_str(), nullptr) ? 0 : LastErrno();
  }

  int Rename(const std::string& from, const std::string& to) override {
    std::wstring wide_from;
    std::wstring wide_to;
    if (const int error = Wide(from, &wide_from); error != 0) return error;
    if (const int error = Wide(to, &wide_to); error != 0) return error;
    if (MoveFileExW(wide_from.c_str(), wide_to.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return 0;
    const DWORD error = GetLastError();
    // Replacing a file that another program holds open without delete
    // sharing is refused as "access denied"; tell it from a real refusal.
    if (error == ERROR_ACCESS_DENIED && HeldOpen(wide_to)) return kInUse;
    // A file is not renamed over a directory: say so, as POSIX does.
    if (error == ERROR_ACCESS_DENIED) {
      const DWORD attributes = GetFileAttributesW(wide_to.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return EISDIR;
    }
    return ErrnoFromWin32(error);
  }

  int Unlink(const std::string& path) override {
    std::wstring wide;
    if (const int error = Wide(path, &wide); error != 0) return error;
    return DeleteFileW(wide.c_str()) ? 0 : LastErrno();
  }

  int ChangeMode(Fd fd, uint32_t mode) override {
    const HANDLE handle = HandleOf(fd);
    if (handle == INVALID_HANDLE_VALUE) return EBADF;
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic))
      return LastErrno();
    DWORD attributes = basic.FileAttributes;
    if (mode & S_IWUSR)
      attributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
    else
      attributes |= FILE_ATTRIBUTE_READONLY;
    if (attributes == basic.FileAttributes) return 0;
    basic.FileAttributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
    // Zero times mean "leave unchanged".
    basic.CreationTime.QuadPart = 0;
    basic.LastAccessTime.QuadPart = 0;
    basic.LastWriteTime.QuadPart = 0;
    basic.ChangeTime.QuadPart = 0;
    return SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic) ? 0
                                                                                   : LastErrno();
  }

  // A new file takes the access rules of its directory; there is no owner
  // to hand over.
  int ChangeOwner(Fd, uint32_t, uint32_t) override { return 0; }

  int Access(const std::string& path, AccessWanted how) override {
    std::wstring wide;
    if (const int error = Wide(path, &wide); error != 0) return error;
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return LastErrno();
    // On a directory the read-only attribute means nothing for its entries.
    if (how.write && (attributes & FILE_ATTRIBUTE_READONLY) &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
      return EACCES;
    return 0;
  }

  // One byte far beyond any file's end, so that the lock keeps no other
  // program from reading the file (Windows locks are mandatory for the range
  // they cover).
  int Lock(Fd fd, bool wait) override {
    const HANDLE handle = HandleOf(fd);
    if (handle == INVALID_HANDLE_VALUE) return EBADF;
    OVERLAPPED at{};
    at.Offset = 0xFFFFFFFE;
    at.OffsetHigh = 0x7FFFFFFF;
    DWORD flags = LOCKFILE_EXCLUSIVE_LOCK;
    if (!wait) flags |= LOCKFILE_FAIL_IMMEDIATELY;
    if (LockFileEx(handle, flags, 0, 1, 0, &at)) return 0;
    const DWORD error = GetLastError();
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return EWOULDBLOCK;
    if (error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION) return ENOLCK;
    return ErrnoFromWin32(error);
  }

  // A console, not merely a character device: NUL is one too, and output
  // sent there is redirected.
  bool IsTerminal(Fd fd) override {
    const HANDLE handle = HandleOf(fd);
    if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_CHAR) return false;
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != 0;
  }

 private:
  // Whether another program has `path` open without sharing its deletion.
  static bool HeldOpen(const std::wstring& path) {
    ScopedHandle probe(
        CreateFileW(path.c_str(), DELETE, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr));
    return !probe.valid() && GetLastError() == ERROR_SHARING_VIOLATION;
  }
};

}  // namespace

Disk& RealDisk() {
  static Win32Disk disk;
  return disk;
}

}  // namespace vox
