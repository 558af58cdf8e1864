// The names of one directory, found by their spelling with ASCII letters
// folded. Names can be added and removed one at a time, so that the index
// follows the changes a run makes. Compact (the names back to back, entries
// of three numbers, slots of one), so that a directory of many thousands of
// files costs little memory.
//
// A name that is another name's name part (up to its last ".") followed by
// ".bak", a backup name, is kept as a mark on that other name while there is
// one without a mark: a run that rewrites every file of a directory adds a
// backup for each, and those cost no entry, slot or name of their own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vox {

class FoldedNameIndex {
 public:
  void Clear();
  // Adds `name`; nothing when it is there already. False when the index
  // cannot grow any more.
  bool Insert(std::string_view name);
  // Removes `name`; nothing when it is not there.
  void Remove(std::string_view name);
  // Whether `name` is there, spelled exactly so.
  bool Contains(std::string_view name) const;
  // The first name in ascending byte order equal to `name` when ASCII
  // letters are folded; empty when there is none. Valid until the next call
  // or change. `*spelled`, when given: whether `name` is there spelled so.
  std::string_view Find(std::string_view name, bool* spelled = nullptr) const;
  // Appends every name equal to `name` when ASCII letters are folded, in
  // ascending byte order. These three hand out every name as it is kept:
  // the names kept as marks take entries of their own first.
  void Matches(std::string_view name, std::vector<std::string_view>* matches);
  // Every name, in ascending byte order; valid until the next change.
  void Sorted(std::vector<std::string_view>* names);
  // Sorted as handles of four bytes, for Name(): a directory of many names
  // costs less so.
  void SortedHandles(std::vector<uint32_t>* handles);
  std::string_view Name(uint32_t handle) const { return NameAt(handle); }
  // Room for `count` more names of `bytes` bytes together.
  void Reserve(size_t count, size_t bytes);
  size_t size() const { return live_; }

 private:
  static constexpr uint32_t kNone = UINT32_MAX;      // a free slot; the end of a chain
  static constexpr uint32_t kGone = UINT32_MAX - 1;  // a slot whose names were all removed
  static constexpr uint32_t kLongestName = UINT32_MAX >> 1;

  // One name; the names of one folded spelling are chained in byte order.
  struct Entry {
    uint32_t offset = 0;       // names_ holds less than 4 GiB
    uint32_t length : 31 = 0;  // 0: removed; names are never empty
    uint32_t backup : 1 = 0;   // its backup name is kept as this mark
    uint32_t next = kNone;
  };
  std::string_view NameAt(uint32_t entry) const {
    return std::string_view(names_).substr(entries_[entry].offset, entries_[entry].length);
  }
  // The backup name that a mark on `entry` stands for.
  std::string BackupOf(uint32_t entry) const;
  // The slot that chains `name`'s folded spelling; else, when `for_insert`,
  // the slot where a new chain goes, or else a free slot.
  size_t Probe(std::string_view name, bool for_insert) const;
  // The entry that keeps `name`, which ends in ".bak", as a mark; kNone
  // when there is none.
  uint32_t Bearer(std::string_view name) const;
  // Calls `visit` with every entry whose name part equals `name`'s when
  // ASCII letters are folded, while it returns true. `name` ends in ".bak"
  // folded.
  template <typename Visit>
  void ForEachOfNamePart(std::string_view name, Visit visit) const;
  // Whether `name`, which ends in ".bak", is kept, spelled so: as a name or
  // as a mark. When not, `*bearer` is an entry that may keep it as a mark,
  // or kNone.
  bool HoldsBackupName(std::string_view name, uint32_t* bearer) const;
  bool InsertEntry(std::string_view name);
  void Unmark(uint32_t entry);
  // Gives every name kept as a mark an entry of its own.
  void Unfold();
  bool Rehash(size_t size);
  // Drops what removed names left behind.
  void Compact();

  std::string names_;
  std::vector<Entry> entries_;
  std::vector<uint32_t> free_;   // entries of removed names, to be taken again
  std::vector<uint32_t> slots_;  // the first entry of a chain; a power of two in size
  size_t chains_ = 0;            // slots that hold a chain
  size_t gone_ = 0;              // slots marked kGone
  size_t live_ = 0;              // names kept, marks included
  size_t removed_bytes_ = 0;     // of removed names, still in names_
  size_t marks_ = 0;             // names kept as marks
  size_t marked_bytes_ = 0;      // of the names kept as marks
  mutable std::string found_;    // a name Find() gives that is kept as a mark
};

}  // namespace vox
