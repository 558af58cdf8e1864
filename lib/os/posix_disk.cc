/*
 * Carries out the Disk operations with POSIX system calls and turns their "-1 and errno"
 * convention into a returned errno value, 0 for success. Most calls go through one retry loop for
 * signals, the three status calls share one conversion, and both directory listings share one
 * walk. The disk object has no data members: what lasts between calls lives in the descriptors,
 * which the caller gets from an open and must close. Callers reach the single instance through
 * RealDisk.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <limits>

#include "disk.h"

namespace vox {
namespace {

// The most one write can report, since its result is a signed ssize_t; POSIX leaves larger
// requests implementation-defined.
constexpr size_t kMaxWriteChunk = SSIZE_MAX;

void FillStatus(const struct stat& st, FileStatus* status) {
  status->is_regular = S_ISREG(st.st_mode);
  status->is_directory = S_ISDIR(st.st_mode);
  status->is_symlink = S_ISLNK(st.st_mode);
  // Masks off the file type, so 0100644 becomes 0644; the set-user-ID, set-group-ID and sticky
  // bits stay.
  status->mode = static_cast<uint32_t>(st.st_mode & 07777);
  status->uid = static_cast<uint32_t>(st.st_uid);
  status->gid = static_cast<uint32_t>(st.st_gid);
  status->id = FileId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  status->size = static_cast<uint64_t>(st.st_size);
  status->links = static_cast<uint64_t>(st.st_nlink);
  // Widened before the multiplication, so that it is done in 64 bits: 5 s and 250 ns give
  // 5000000250.
  status->mtime_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// Runs `call` again while it is interrupted by a signal; returns its result.
template <typename Call>
auto RetryInterrupted(Call call) {
  // Only -1 with EINTR repeats. A partial count is returned as it is, and after any other failure
  // errno is still that of the last call, for the caller to read at once.
  for (;;) {
    auto result = call();
    if (result != -1 || errno != EINTR) return result;
  }
}

class PosixDisk final : public Disk {
 public:
  int OpenRead(const std::string& path, Fd* fd) override {
    const int opened = RetryInterrupted([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); });
    if (opened < 0) return errno;
    *fd = opened;
    return 0;
  }

  int CreateExclusive(const std::string& path, uint32_t mode, Fd* fd) override {
    // O_EXCL makes an existing name fail with EEXIST, even a dangling symbolic link. The umask
    // still cuts `mode`; ChangeMode sets exact bits.
    const int opened = RetryInterrupted(
        [&] { return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode); });
    if (opened < 0) return errno;
    *fd = opened;
    return 0;
  }

  int Read(Fd fd, char* buffer, size_t size, size_t* got) override {
    // Fewer bytes than asked for is a success, so a caller that needs them all must loop until
    // *got is 0.
    const ssize_t n = RetryInterrupted([&] { return ::read(fd, buffer, size); });
    if (n < 0) return errno;
    *got = static_cast<size_t>(n);
    return 0;
  }

  int ReadAt(Fd fd, char* buffer, size_t size, uint64_t offset, size_t* got) override {
    // A larger offset would turn negative in the cast to off_t.
    if (offset > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) return EINVAL;
    const ssize_t n =
        RetryInterrupted([&] { return ::pread(fd, buffer, size, static_cast<off_t>(offset)); });
    if (n < 0) return errno;
    *got = static_cast<size_t>(n);
    return 0;
  }

  int Write(Fd fd, const char* data, size_t size) override {
    // Each round goes on where the last one stopped: of 10 bytes with 4 taken, 6 remain. On an
    // error, some bytes may already be written.
    while (size > 0) {
      const size_t chunk = size < kMaxWriteChunk ? size : kMaxWriteChunk;
      const ssize_t n = RetryInterrupted([&] { return ::write(fd, data, chunk); });
      if (n < 0) return errno;
      // A write that takes nothing would be retried for ever.
      if (n == 0) return EIO;
      data += n;
      size -= static_cast<size_t>(n);
    }
    return 0;
  }

  int Close(Fd fd) override {
    // Not retried: the descriptor is released even when close is interrupted,
    // and a second close could hit a descriptor opened meanwhile. The error
    // is still reported, since buffered data may not have reached the file.
    return ::close(fd) == 0 ? 0 : errno;
  }

  int Stat(const std::string& path, FileStatus* status) override {
    struct stat st;
    if (RetryInterrupted([&] { return ::stat(path.c_str(), &st); }) != 0) return errno;
    FillStatus(st, status);
    return 0;
  }

  int LinkStat(const std::string& path, FileStatus* status) override {
    struct stat st;
    if (RetryInterrupted([&] { return ::lstat(path.c_str(), &st); }) != 0) return errno;
    FillStatus(st, status);
    return 0;
  }

  int FdStat(Fd fd, FileStatus* status) override {
    struct stat st;
    if (RetryInterrupted([&] { return ::fstat(fd, &st); }) != 0) return errno;
    FillStatus(st, status);
    // Keeps the rule of FileStatus that only LinkStat reports a link, whatever the descriptor
    // refers to.
    status->is_symlink = false;
    return 0;
  }

  int ReadLink(const std::string& path, std::string* target) override {
    // readlink neither ends its result with NUL nor tells that it was cut. A 300-byte target fills
    // the 256 bytes, then fits in 512 and is trimmed to 300.
    std::string buffer(256, '\0');
    for (;;) {
      const ssize_t n =
          RetryInterrupted([&] { return ::readlink(path.c_str(), buffer.data(), buffer.size()); });
      if (n < 0) return errno;
      // A result that fills the buffer may have been cut: try a larger one.
      if (static_cast<size_t>(n) < buffer.size()) {
        buffer.resize(static_cast<size_t>(n));
        *target = std::move(buffer);
        return 0;
      }
      // Bounds the doubling: a target that still fills 1 MiB is given up.
      if (buffer.size() >= (size_t{1} << 20)) return ENAMETOOLONG;
      buffer.resize(buffer.size() * 2);
    }
  }

  int ListDirectory(const std::string& dir, std::vector<std::string>* names) override {
    names->clear();
    return EachEntry(
        dir, [names](const char* name) { names->emplace_back(name); }, [names] { names->clear(); });
  }

  int ListDirectoryPacked(const std::string& dir, std::string* names) override {
    names->clear();
    // The length plus one copies the name's own NUL as the separator: "a.c" adds 4 bytes.
    return EachEntry(
        dir, [names](const char* name) { names->append(name, std::strlen(name) + 1); },
        [names] { names->clear(); });
  }

  // Calls `take` with every name of `dir` but "." and ".."; on a failure
  // that comes after the first names, `drop`.
  template <typename Take, typename Drop>
  static int EachEntry(const std::string& dir, Take take, Drop drop) {
    // Has its own retry loop because opendir reports failure by a null pointer, not by -1.
    DIR* stream = nullptr;
    do {
      stream = ::opendir(dir.c_str());
    } while (stream == nullptr && errno == EINTR);
    if (stream == nullptr) return errno;
    int error = 0;
    for (;;) {
      // readdir returns null both at the end and on an error, and only errno tells them apart. It
      // is cleared before every call because `take` may have changed it.
      errno = 0;
      const struct dirent* entry = ::readdir(stream);
      if (entry == nullptr) {
        // Saved before closedir, which may set errno itself.
        error = errno;
        break;
      }
      const char* name = entry->d_name;
      // Skips exactly "." and ".."; names such as ".x" or "..." are passed on.
      if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
      take(name);
    }
    ::closedir(stream);
    // A partial listing must not pass for a whole one.
    if (error != 0) drop();
    return error;
  }

  int Link(const std::string& from, const std::string& to) override {
    return RetryInterrupted([&] { return ::link(from.c_str(), to.c_str()); }) == 0 ? 0 : errno;
  }

  // Replaces an existing `to` in one step, where Link fails with EEXIST; across file systems it
  // fails with EXDEV.
  int Rename(const std::string& from, const std::string& to) override {
    return RetryInterrupted([&] { return ::rename(from.c_str(), to.c_str()); }) == 0 ? 0 : errno;
  }

  int Unlink(const std::string& path) override {
    return RetryInterrupted([&] { return ::unlink(path.c_str()); }) == 0 ? 0 : errno;
  }

  int ChangeMode(Fd fd, uint32_t mode) override {
    return RetryInterrupted([&] { return ::fchmod(fd, mode); }) == 0 ? 0 : errno;
  }

  int ChangeOwner(Fd fd, uint32_t uid, uint32_t gid) override {
    return RetryInterrupted([&] { return ::fchown(fd, uid, gid); }) == 0 ? 0 : errno;
  }

  int Access(const std::string& path, AccessWanted how) override {
    // The wishes are combined, so read and write together succeed only if both are granted. With
    // none set, F_OK asks just whether the path exists.
    const int mode = (how.read ? R_OK : 0) | (how.write ? W_OK : 0) | (how.search ? X_OK : 0);
    return RetryInterrupted([&] { return ::access(path.c_str(), mode == 0 ? F_OK : mode); }) == 0
               ? 0
               : errno;
  }

  // flock, not fcntl: it locks through a descriptor open for reading, and
  // only the descriptor's own closing releases it.
  int Lock(Fd fd, bool wait) override {
    const int how = wait ? LOCK_EX : LOCK_EX | LOCK_NB;
    if (RetryInterrupted([&] { return ::flock(fd, how); }) == 0) return 0;
    const int error = errno;
    if (error == EWOULDBLOCK) return EWOULDBLOCK;
    // The different ways a file system or kernel says it has no flock become the one ENOLCK that
    // Disk promises.
    if (error == EINVAL || error == EOPNOTSUPP || error == ENOSYS) return ENOLCK;
    return error;
  }

  bool IsTerminal(Fd fd) override { return ::isatty(fd) == 1; }
};

}  // namespace

// Built on the first call and shared by all later ones; the caller must not delete it.
Disk& RealDisk() {
  static PosixDisk disk;
  return disk;
}

}  // namespace vox
