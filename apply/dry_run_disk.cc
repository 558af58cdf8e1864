#include "dry_run_disk.h"

#include <algorithm>
#include <cerrno>

#include "paths.h"

namespace vox {

bool DryRunDisk::Made(const std::string& path, FileStatus* status) const {
  const auto it = made_.find(path);
  if (it == made_.end()) return false;
  *status = it->second;
  return true;
}

void DryRunDisk::NoteMade(const std::string& path, const FileStatus& status) {
  made_[path] = status;
  removed_.erase(path);
}

void DryRunDisk::NoteRemoved(const std::string& path) {
  made_.erase(path);
  removed_.insert(path);
}

int DryRunDisk::Stat(const std::string& path, FileStatus* status) {
  // The names made are links to regular files: nothing to follow.
  if (Made(path, status)) return 0;
  if (Removed(path)) return ENOENT;
  return inner_.Stat(path, status);
}

int DryRunDisk::LinkStat(const std::string& path, FileStatus* status) {
  if (Made(path, status)) return 0;
  if (Removed(path)) return ENOENT;
  return inner_.LinkStat(path, status);
}

int DryRunDisk::ListDirectory(const std::string& dir, std::vector<std::string>* names) {
  const int error = inner_.ListDirectory(dir, names);
  if (error != 0 || (made_.empty() && removed_.empty())) return error;
  // The directory as the names' paths begin with it: "." is the current one.
  std::string prefix = dir == "." ? std::string() : dir;
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  std::erase_if(*names, [&](const std::string& name) { return Removed(prefix + name); });
  for (const auto& [path, status] : made_) {
    if (DirectoryPart(path) != prefix) continue;
    std::string name = path.substr(prefix.size());
    if (std::find(names->begin(), names->end(), name) == names->end())
      names->push_back(std::move(name));
  }
  return 0;
}

int DryRunDisk::ListDirectoryPacked(const std::string& dir, std::string* names) {
  if (made_.empty() && removed_.empty()) return inner_.ListDirectoryPacked(dir, names);
  // Packed anew from the list with the run's names in it.
  return Disk::ListDirectoryPacked(dir, names);
}

int DryRunDisk::CreateExclusive(const std::string& path, uint32_t, Fd* fd) {
  FileStatus existing;
  if (LinkStat(path, &existing) == 0) return EEXIST;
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
  // The descriptor serves as the second half of the id, so two pretended files never compare as
  // the same file.
  status->id = FileId{UINT64_MAX, static_cast<uint64_t>(fd)};
  status->links = 1;
  return 0;
}

int DryRunDisk::Link(const std::string& from, const std::string& to) {
  FileStatus existing;
  if (LinkStat(to, &existing) == 0) return EEXIST;
  FileStatus linked;
  if (const int error = LinkStat(from, &linked); error != 0) return error;
  NoteMade(to, linked);
  return 0;
}

// A file is not renamed over a directory: the backup's name taken by one
// fails the real run. A name the run made moves; the temporary file renamed
// over its source leaves the source's name as it stands.
int DryRunDisk::Rename(const std::string& from, const std::string& to) {
  FileStatus existing;
  if (LinkStat(to, &existing) == 0 && existing.is_directory) return EISDIR;
  FileStatus moved;
  if (from != to && Made(from, &moved)) {
    NoteRemoved(from);
    NoteMade(to, moved);
  }
  return 0;
}

// Succeeds as before whatever the name: a pretended temporary file has none.
int DryRunDisk::Unlink(const std::string& path) {
  FileStatus existing;
  if (LinkStat(path, &existing) == 0) NoteRemoved(path);
  return 0;
}

// No file changes its attributes either, whatever the descriptor.
int DryRunDisk::ChangeMode(Fd, uint32_t) { return 0; }

int DryRunDisk::ChangeOwner(Fd, uint32_t, uint32_t) { return 0; }

}  // namespace vox
