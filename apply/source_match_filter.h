// What a whole source holds, in a few bits per line: whether any of its
// groups may hold a given line, or a given pair of lines (a Bloom filter of
// the lines' keys and of every pair of lines of one group). A "no" is
// certain, a "yes" may be wrong: it only sends the placing to look.
#pragma once

#include <cstdint>
#include <vector>

#include "group_keys.h"
#include "line_group.h"

namespace vox {

class SourceMatchFilter {
 public:
  // Room for the groups of a source of `source_bytes` bytes.
  explicit SourceMatchFilter(uint64_t source_bytes);

  // Adds the lines of a source group (their keys, one per line).
  void Add(const std::vector<KeyLine>& group);
  // Whether some source group may hold every compared line of `keys` (a
  // group with no line to compare matches none away from its place).
  bool MayMatch(const GroupKeys& keys) const;
  // Whether some source group may hold one of the compared lines of `keys`.
  bool MayShare(const GroupKeys& keys) const;

 private:
  // The bit that probe `probe` of a key's hash sets.
  uint64_t Bit(uint64_t hash, int probe) const;
  void Set(uint64_t hash);
  bool Has(uint64_t hash) const;

  std::vector<uint64_t> bits_;
  uint64_t size_ = 0;  // bits
};

}  // namespace vox
