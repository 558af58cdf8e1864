#include "dry_run_disk.h"

#include <cerrno>

#include "paths.h"

namespace vox {

int DryRunDisk::CreateExclusive(const std::string& path, uint32_t, Fd* fd) {
  FileStatus existing;
  if (inner_.LinkStat(path, &existing) == 0) return EEXIST;
  const std::string_view dir = DirectoryPart(path);
  const std::string where = dir.empty() ? std::string(".") : std::string(dir);
  if (const int error = inner_.Access(where, {.write = true, .search = true}); error != 0)
    return error;
  *fd = next_pretended_++;
  return 0;
}

int DryRunDisk::Read(Fd fd, char* buffer, size_t size, size_t* got) {
  if (Pretended(fd)) return EBADF;
  return inner_.Read(fd, buffer, size, got);
}

int DryRunDisk::ReadAt(Fd fd, char* buffer, size_t size, uint64_t offset, size_t* got) {
  if (Pretended(fd)) return EBADF;
  return inner_.ReadAt(fd, buffer, size, offset, got);
}

int DryRunDisk::Write(Fd fd, const char* data, size_t size) {
  if (Pretended(fd)) return 0;
  return inner_.Write(fd, data, size);
}

int DryRunDisk::Close(Fd fd) {
  if (Pretended(fd)) return 0;
  return inner_.Close(fd);
}

int DryRunDisk::FdStat(Fd fd, FileStatus* status) {
  if (!Pretended(fd)) return inner_.FdStat(fd, status);
  // An identity that no real file has.
  *status = FileStatus{};
  status->is_regular = true;
  status->id = FileId{UINT64_MAX, static_cast<uint64_t>(fd)};
  status->links = 1;
  return 0;
}

int DryRunDisk::Link(const std::string& from, const std::string& to) {
  FileStatus existing;
  if (inner_.LinkStat(to, &existing) == 0) return EEXIST;
  return inner_.LinkStat(from, &existing);
}

// A file is not renamed over a directory: the backup's name taken by one
// fails the real run.
int DryRunDisk::Rename(const std::string&, const std::string& to) {
  FileStatus existing;
  if (inner_.LinkStat(to, &existing) == 0 && existing.is_directory) return EISDIR;
  return 0;
}

int DryRunDisk::Unlink(const std::string&) { return 0; }

// No file changes its attributes either, whatever the descriptor.
int DryRunDisk::ChangeMode(Fd, uint32_t) { return 0; }

int DryRunDisk::ChangeOwner(Fd, uint32_t, uint32_t) { return 0; }

}  // namespace vox
