/*
 * Answers name lookups in one directory from a kept listing and keeps that listing in step with
 * changes made through the Follower. Find fills the index through List when the directory is not
 * the kept one and a direct look at the name fails; Lookup and LastLooked then answer from what is
 * left behind. Each Follower operation runs on the inner disk first and hands its result to
 * Changed, which edits the index or drops it.
 */
#include "folded_names.h"

#include <algorithm>
#include <cerrno>

#include "paths.h"

namespace vox {

int FoldedNames::List(const std::string& dir) {
  if (kept_ && dir == dir_) return 0;
  // Back to back, each ended by a NUL byte.
  std::string names;
  if (const int error = disk_.ListDirectoryPacked(dir.empty() ? "." : dir, &names); error != 0)
    return error;
  // Only now does the old listing go: when reading the directory fails, the earlier one stays kept
  // and usable.
  Drop();
  // One NUL ends each name, so "a" and "bc" take 5 bytes: 2 names, and 5 - 2 = 3 bytes of text to
  // reserve.
  const size_t count = static_cast<size_t>(std::count(names.begin(), names.end(), '\0'));
  index_.Reserve(count, names.size() - count);
  for (size_t at = 0; at < names.size();) {
    const size_t end = names.find('\0', at);
    const std::string_view name(names.data() + at, end - at);
    at = end + 1;
    if (!index_.Insert(name)) {
      // More names than the index can hold.
      Drop();
      return ENOMEM;
    }
  }
  // Set last, so that a partly filled index is never taken for a kept listing.
  dir_ = dir;
  kept_ = true;
  return 0;
}

int FoldedNames::Find(const std::string& dir, std::string_view name, std::string* entry) {
  entry->clear();
  looked_path_.clear();
  absent_path_.clear();
  bool looked = false;  // at the name as spelled
  if (!kept_ || dir != dir_) {
    if (ExistsAsSpelled(dir, name)) {
      entry->assign(name);
      return 0;
    }
    // The look as spelled has just failed; this keeps it from being repeated after the listing.
    looked = true;
    if (const int error = List(dir); error != 0) return error;
  }
  bool spelled = false;
  const std::string_view folded = index_.Find(name, &spelled);
  if (spelled) {
    entry->assign(name);
    return 0;
  }
  // Listed under another spelling: a file system that ignores case finds it
  // under this one as well, and then this spelling stands.
  if (!folded.empty() && !looked && ExistsAsSpelled(dir, name)) {
    entry->assign(name);
  } else {
    entry->assign(folded);
  }
  // A new name, about to be made (a backup): Lookup need not search again.
  if (entry->empty()) {
    absent_path_ = dir;
    absent_path_ += name;
  }
  return 0;
}

FoldedNames::Known FoldedNames::Lookup(std::string_view path) const {
  if (!absent_path_.empty() && path == absent_path_) return Known::kAbsent;
  const std::string_view dir = DirectoryPart(path);
  if (!kept_ || dir != dir_) return Known::kUnknown;
  // Compares exact spelling: a name listed only in other letter case gives kAbsent here, though
  // Find would return it.
  return index_.Contains(path.substr(dir.size())) ? Known::kPresent : Known::kAbsent;
}

bool FoldedNames::LastLooked(std::string_view path, FileStatus* status) const {
  if (looked_path_.empty() || path != looked_path_) return false;
  *status = looked_status_;
  return true;
}

bool FoldedNames::ExistsAsSpelled(const std::string& dir, std::string_view name) {
  looked_path_ = dir;
  looked_path_ += name;
  if (disk_.LinkStat(looked_path_, &looked_status_) == 0) return true;
  // The status may no longer belong to any path, so LastLooked must not match it.
  looked_path_.clear();
  return false;
}

void FoldedNames::Drop() {
  absent_path_.clear();
  kept_ = false;
  dir_.clear();
  index_.Clear();
}

// After the prefix there must be digits, one dash, digits: ".vox-12-3" passes, while ".vox--3",
// ".vox-12-" and ".vox-1-2-3" fail, the last at its second dash in the digit loop.
bool IsTemporaryName(std::string_view name) {
  if (!name.starts_with(kTempPrefix)) return false;
  name.remove_prefix(kTempPrefix.size());
  const size_t dash = name.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash + 1 == name.size()) return false;
  for (size_t i = 0; i < name.size(); ++i)
    if (i != dash && (name[i] < '0' || name[i] > '9')) return false;
  return true;
}

void FoldedNames::Added(const std::string& path) {
  if (!kept_) return;
  const std::string_view dir = DirectoryPart(path);
  if (IsTemporaryName(std::string_view(path).substr(dir.size()))) return;
  // Possibly the same directory under another spelling.
  if (dir != dir_ || !index_.Insert(std::string_view(path).substr(dir.size()))) Drop();
}

void FoldedNames::Removed(const std::string& path) {
  if (!kept_) return;
  const std::string_view dir = DirectoryPart(path);
  // Tested before the directory, so a temporary name elsewhere does not cost the kept listing.
  if (IsTemporaryName(std::string_view(path).substr(dir.size()))) return;
  if (dir != dir_) {
    Drop();
  } else {
    index_.Remove(std::string_view(path).substr(dir.size()));
  }
}

int FoldedNames::Changed(int error, const std::string* removed, const std::string* added) {
  looked_path_.clear();
  // Another name made (a temporary one) leaves that name absent.
  if (added != nullptr && *added == absent_path_) absent_path_.clear();
  if (error != 0) {
    // What a failed change left is not known.
    Drop();
  } else {
    // For a rename the old name goes first; if that drops the listing, Added finds nothing kept
    // and returns. Renaming ".vox-12-3" to "a.txt" skips the removal and only inserts "a.txt",
    // which changes nothing if it is already held.
    if (removed != nullptr) Removed(*removed);
    if (added != nullptr) Added(*added);
  }
  return error;
}

void FoldedNames::NoteCreated(std::string_view dir, uint32_t mode, const FileStatus& given) {
  created_known_ = true;
  created_dir_.assign(dir);
  created_mode_ = mode;
  created_ = given;
}

bool FoldedNames::CreatedBefore(std::string_view dir, uint32_t mode, FileStatus* given) const {
  // The flag is needed because an empty directory and mode 0 are also the initial values, and
  // would match before anything was noted.
  if (!created_known_ || dir != created_dir_ || mode != created_mode_) return false;
  *given = created_;
  return true;
}

int FoldedNames::Follower::CreateExclusive(const std::string& path, uint32_t mode, Fd* fd) {
  return names_.Changed(inner_.CreateExclusive(path, mode, fd), nullptr, &path);
}

int FoldedNames::Follower::Link(const std::string& from, const std::string& to) {
  // The source name of a link remains, so only the new one is reported.
  return names_.Changed(inner_.Link(from, to), nullptr, &to);
}

int FoldedNames::Follower::Rename(const std::string& from, const std::string& to) {
  return names_.Changed(inner_.Rename(from, to), &from, &to);
}

int FoldedNames::Follower::Unlink(const std::string& path) {
  return names_.Changed(inner_.Unlink(path), &path, nullptr);
}

}  // namespace vox
