// A Disk that passes every operation on to another one and keeps the listing
// of the directory it last searched by folded spelling, so that resolving a
// name per file (the backup of every rewritten source) does not list a large
// directory once per file.
//
// The kept listing follows the names this Disk itself creates, links,
// renames and removes. A name that another process creates meanwhile is seen
// when its exact spelling is asked for (resolution tries that first), not by
// its folded spelling. A change in another directory, or under another
// spelling of the directory, drops the listing; so does any failed change.
// Hidden names (a leading ".") are not kept: they are looked up uncached.
#pragma once

#include <string>
#include <string_view>

#include "disk.h"
#include "folded_name_index.h"
#include "forwarding_disk.h"

namespace vox {

class ListingCacheDisk final : public ForwardingDisk {
 public:
  explicit ListingCacheDisk(Disk& inner) : ForwardingDisk(inner) {}
  ListingCacheDisk(const ListingCacheDisk&) = delete;
  ListingCacheDisk& operator=(const ListingCacheDisk&) = delete;

  int FindFoldedEntry(const std::string& dir, std::string_view name, std::string* entry) override;
  // The operations that change names, followed in the kept listing.
  int CreateExclusive(const std::string& path, uint32_t mode, Fd* fd) override;
  int Link(const std::string& from, const std::string& to) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Unlink(const std::string& path) override;

 private:
  // Bring the kept listing in step with a name that now exists or is gone.
  void Added(const std::string& path);
  void Removed(const std::string& path);
  void Drop();

  bool kept_ = false;
  std::string dir_;  // the directory of the kept listing, as spelled when listed
  FoldedNameIndex index_;
};

}  // namespace vox
