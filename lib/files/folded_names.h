// The one lookup of names by their spelling with ASCII letters folded, for
// the file list, the resolution of paths and the backup names: a directory is
// listed once through the Disk and kept, and lookups in it are answered from
// that listing.
//
// The kept listing follows the names that this lookup's own disk() creates,
// links, renames and removes; every change a run makes goes through it. The
// temporary names of rewrites are left out: nothing looks for them, and a
// run that rewrites many files would keep its listing growing with them. A
// change in another directory, or under another spelling of the kept one,
// drops the listing; so does any failed change. What another process changes
// meanwhile is not seen until the directory is listed again.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "disk.h"
#include "folded_name_index.h"
#include "forwarding_disk.h"

namespace vox {

// Temporary files start with this prefix, so that no pattern lists them.
inline constexpr std::string_view kTempPrefix = ".vox-";
// Whether `name` (no directory) is one a rewrite gives its temporary files:
// the prefix, the process id, "-" and a number.
bool IsTemporaryName(std::string_view name);

class FoldedNames {
 public:
  explicit FoldedNames(Disk& disk) : disk_(disk), follower_(disk, *this) {}
  FoldedNames(const FoldedNames&) = delete;
  FoldedNames& operator=(const FoldedNames&) = delete;

  // The Disk to work through: it passes every operation on to the one given,
  // and this lookup follows the names it changes.
  Disk& disk() { return follower_; }

  // The entry of `dir` ("" is the current directory, else it ends in "/")
  // that `name` names: spelled exactly so, else the first in ascending byte
  // order that equals it when ASCII letters are folded; empty when there is
  // none. Answered from the kept listing of `dir`; else an entry spelled
  // exactly so is looked for first, and only when there is none is `dir`
  // listed. A name listed only under another spelling is looked for as
  // spelled too: where the file system ignores case, it is found so, and that
  // spelling stands. 0, or the errno of listing `dir`.
  int Find(const std::string& dir, std::string_view name, std::string* entry);

  // What the kept listing says of `path`, spelled so: kAbsent or kPresent
  // when it holds the path's directory (as last seen), else kUnknown.
  enum class Known { kUnknown, kAbsent, kPresent };
  Known Lookup(std::string_view path) const;
  // The status of `path` when the last Find looked at it as spelled and no
  // change went through disk() since: a caller about to look at it again
  // need not ask the system twice.
  bool LastLooked(std::string_view path, FileStatus* status) const;

  // Lists `dir` unless its listing is kept: 0 or the errno of listing it.
  // Then Sorted() and Matches() answer for it.
  int List(const std::string& dir);
  // The names of the listed directory in ascending byte order ("." and ".."
  // are not listed, nor temporary names made since), valid until the next
  // change or listing.
  void Sorted(std::vector<std::string_view>* names) { index_.Sorted(names); }
  // Sorted as handles for Name(), four bytes each.
  void SortedHandles(std::vector<uint32_t>* handles) { index_.SortedHandles(handles); }
  std::string_view Name(uint32_t handle) const { return index_.Name(handle); }
  // Appends the names of the listed directory equal to `name` when ASCII
  // letters are folded, in ascending byte order.
  void Matches(std::string_view name, std::vector<std::string_view>* matches) {
    index_.Matches(name, matches);
  }

  // Beside the names: the owner, group and permission bits that the last
  // file created in `dir` with the bits `mode` was given, as its creator
  // looked. The next one created there so is given the same (the process's
  // owner and creation mask, the directory's group rule), so it need not be
  // looked at again. Kept whatever the names do; one directory and mode.
  void NoteCreated(std::string_view dir, uint32_t mode, const FileStatus& given);
  bool CreatedBefore(std::string_view dir, uint32_t mode, FileStatus* given) const;

 private:
  // Passes every operation on; tells the lookup of the names it changes.
  class Follower final : public ForwardingDisk {
   public:
    Follower(Disk& inner, FoldedNames& names) : ForwardingDisk(inner), names_(names) {}
    int CreateExclusive(const std::string& path, uint32_t mode, Fd* fd) override;
    int Link(const std::string& from, const std::string& to) override;
    int Rename(const std::string& from, const std::string& to) override;
    int Unlink(const std::string& path) override;

   private:
    FoldedNames& names_;
  };

  // Brings the kept listing in step with a change that returned `error`:
  // `removed` is gone and `added` exists when it succeeded. Returns `error`.
  int Changed(int error, const std::string* removed, const std::string* added);
  void Added(const std::string& path);
  void Removed(const std::string& path);
  void Drop();
  bool ExistsAsSpelled(const std::string& dir, std::string_view name);

  Disk& disk_;
  Follower follower_;
  bool kept_ = false;
  std::string looked_path_;  // of the last look at a name as spelled; empty after a change
  std::string absent_path_;  // of the last Find that the kept listing answered with none
  FileStatus looked_status_;
  std::string dir_;  // the directory of the kept listing, as spelled when listed
  FoldedNameIndex index_;
  bool created_known_ = false;
  std::string created_dir_;
  uint32_t created_mode_ = 0;
  FileStatus created_;
};

}  // namespace vox
