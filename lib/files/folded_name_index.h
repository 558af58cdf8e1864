// The names of one directory, found by their spelling with ASCII letters
// folded: per folded spelling only the first name in ascending byte order is
// kept. Compact (the names back to back, slots of two numbers), so that a
// directory of many thousands of files costs little memory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vox {

class FoldedNameIndex {
 public:
  void Clear();
  // Adds `name`; it replaces a kept name of the same folded spelling when it
  // comes first in byte order. False when the index cannot grow any more.
  bool Insert(std::string_view name);
  // The kept name equal to `name` when ASCII letters are folded; empty when
  // there is none.
  std::string_view Find(std::string_view name) const;
  size_t size() const { return used_; }

 private:
  struct Slot {
    uint32_t offset = 0;
    uint32_t length = 0;  // 0: free; names are never empty
  };
  std::string_view NameAt(const Slot& slot) const {
    return std::string_view(names_).substr(slot.offset, slot.length);
  }
  // The slot holding `name`'s folded spelling, or the free slot where it goes.
  size_t Probe(std::string_view name) const;
  bool Grow();

  std::string names_;
  std::vector<Slot> slots_;  // a power of two in size, at most half in use
  size_t used_ = 0;
};

}  // namespace vox
