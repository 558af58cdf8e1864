// The list of files that the command line's patterns name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "disk.h"
#include "folded_names.h"
#include "list_failures.h"

namespace vox {

struct FileNode {
  std::string pattern_dir;  // directory part of the pattern, as typed
  std::string name;         // the file's name as on disk
  std::string path;         // resolved path to open
  FileId id;                // the file's identity when it was listed (links followed)
  bool named = false;       // a pattern without wildcards names it (not only a wildcard)
  size_t index = 0;         // its place in the list
  std::string FullName() const { return pattern_dir + name; }  // shown in headers and banners
};

// The listed files, kept compactly so that a run over many thousands of
// files costs little memory: their names back to back, sixteen bytes more
// for each, and the directories once for all the files listed in a row from
// one. A FileNode is made when one is asked for.
class FileList {
 public:
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  FileNode operator[](size_t i) const;
  FileId id(size_t i) const { return {groups_[GroupOf(i)].volume, entries_[i].index}; }

  class Iterator {
   public:
    using value_type = FileNode;
    using difference_type = std::ptrdiff_t;
    Iterator(const FileList* list, size_t i) : list_(list), i_(i) {}
    FileNode operator*() const { return (*list_)[i_]; }
    Iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator==(const Iterator& other) const { return i_ == other.i_; }

   private:
    const FileList* list_;
    size_t i_;
  };
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, size()}; }

  // Room for `count` more files whose names take `bytes` bytes.
  void Reserve(size_t count, size_t bytes);
  // Appends a file: `typed_dir` and `resolved_dir` as in FileNode, `name`
  // as on disk.
  void Add(std::string_view typed_dir, std::string_view resolved_dir, std::string_view name,
           FileId id, bool named);
  // Keeps the first of the files that are one file (the same id); when a
  // later one is named, the first counts as named.
  void KeepFirstOfEach();

 private:
  static constexpr uint32_t kNamed = uint32_t{1} << 31;
  struct Group {
    std::string typed_dir;
    std::string resolved_dir;
    uint64_t volume;
  };
  struct Entry {
    uint32_t name_end;  // in names_
    uint32_t group;     // in groups_, with kNamed
    uint64_t index;     // of its FileId
  };
  size_t GroupOf(size_t i) const { return entries_[i].group & ~kNamed; }
  size_t NameBegin(size_t i) const { return i == 0 ? 0 : entries_[i - 1].name_end; }

  std::string names_;
  std::vector<Entry> entries_;
  std::vector<Group> groups_;
};

// "*" matches any run of characters, "?" exactly one; ASCII letters folded.
// "*.*" matches every name, also one without a point.
bool MatchesWildcard(std::string_view pattern, std::string_view name);

// The lists of the patterns one after another, each file once at its first
// place (the same device and inode, reached by any name or link, is one
// file). Per pattern: regular files (links to them included) of the pattern's
// directory whose names match its last component, hidden names left out, in
// ascending byte order. A directory that cannot be read is reported, and so
// is a pattern without "*" and "?" that names no file (ENOENT; a link that
// leads nowhere or into a loop with its reason); a directory named so lists
// nothing, silently.
FileList BuildFileList(FoldedNames& names, const std::vector<std::string>& patterns,
                       ListFailures& reporter);

}  // namespace vox
