/*
 * Answers folded lookups from an index built out of one directory listing. A lookup in another
 * directory rebuilds it, and kept_ turns true only after each visible name went in, so a failed or
 * oversized listing leaves nothing kept. Changes go to the wrapped disk first; its result decides
 * whether the index is updated or dropped.
 */
#include "listing_cache_disk.h"

#include <vector>

#include "paths.h"

namespace vox {
namespace {

bool IsHidden(std::string_view name) { return !name.empty() && name.front() == '.'; }

}  // namespace

int ListingCacheDisk::FindFoldedEntry(const std::string& dir, std::string_view name,
                                      std::string* entry) {
  // The qualified call runs the base search directly; an unqualified one would come back here
  // without end.
  if (IsHidden(name)) return Disk::FindFoldedEntry(dir, name, entry);
  if (!kept_ || dir != dir_) {
    Drop();
    std::vector<std::string> names;
    if (const int error = inner_.ListDirectory(dir.empty() ? "." : dir, &names); error != 0) {
      entry->clear();
      return error;
    }
    for (const std::string& listed : names) {
      if (IsHidden(listed)) continue;
      if (!index_.Insert(listed)) {
        // Too large to keep: answer from this listing alone.
        Drop();
        return Disk::FindFoldedEntry(dir, name, entry);
      }
    }
    // Kept as passed, not as ".": for "a.c" DirectoryPart gives an empty string, which Added and
    // Removed compare with this.
    dir_ = dir;
    kept_ = true;
  }
  entry->assign(index_.Find(name));
  return 0;
}

void ListingCacheDisk::Drop() {
  kept_ = false;
  dir_.clear();
  index_.Clear();
}

void ListingCacheDisk::Added(const std::string& path) {
  if (!kept_) return;
  // The directory part keeps its slash: "src/a.c" splits into "src/" and "a.c".
  const std::string_view dir = DirectoryPart(path);
  const std::string_view name = std::string_view(path).substr(dir.size());
  if (dir != dir_) {
    // Possibly the same directory under another spelling.
    Drop();
  } else if (!IsHidden(name) && !index_.Insert(name)) {
    Drop();
  }
}

void ListingCacheDisk::Removed(const std::string& path) {
  if (!kept_) return;
  const std::string_view dir = DirectoryPart(path);
  const std::string_view name = std::string_view(path).substr(dir.size());
  // The index keeps one name per folded spelling and cannot tell which
  // other name would take a removed one's place.
  if (dir != dir_ || !IsHidden(name)) Drop();
}

int ListingCacheDisk::CreateExclusive(const std::string& path, uint32_t mode, Fd* fd) {
  const int error = inner_.CreateExclusive(path, mode, fd);
  if (error != 0) {
    Drop();
  } else {
    Added(path);
  }
  return error;
}

int ListingCacheDisk::Link(const std::string& from, const std::string& to) {
  const int error = inner_.Link(from, to);
  if (error != 0) {
    Drop();
  } else {
    Added(to);
  }
  return error;
}

int ListingCacheDisk::Rename(const std::string& from, const std::string& to) {
  const int error = inner_.Rename(from, to);
  if (error != 0) {
    Drop();
  } else {
    // Removing a visible name drops the listing, and Added then returns at once. Renaming ".tmp"
    // to "a.c" within the kept directory keeps it and inserts "a.c".
    Removed(from);
    Added(to);
  }
  return error;
}

int ListingCacheDisk::Unlink(const std::string& path) {
  const int error = inner_.Unlink(path);
  if (error != 0) {
    Drop();
  } else {
    Removed(path);
  }
  return error;
}

}  // namespace vox
