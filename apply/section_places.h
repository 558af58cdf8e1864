// What placing a section found for each of its groups, in the section's
// order: the place it goes, or why it has none. Written on the first reading
// of the section and read back on the second, a few bytes per group (the
// messages are made then, from the groups read again).
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "group_match.h"
#include "place_rule.h"

namespace vox {

struct GroupPlace {
  enum class Kind {
    kPlaced,     // at start, count
    kNotPlaced,  // explained by why
    kLeft,       // not looked for (the source failed)
  };
  Kind kind = Kind::kLeft;
  uint64_t start = 0;
  uint32_t count = 0;
  NotFoundReason why;  // kNotPlaced
};

class SectionPlaces {
 public:
  // The next group's place, decided (`first` is the line its header states).
  void Add(uint64_t first, const PlaceChoice& choice);
  void AddLeft() { bytes_.push_back(kLeft); }
  // The next group is decided after the others: Settle.
  void AddLater();
  // Group `ordinal`, added with AddLater.
  void Settle(size_t ordinal, const PlaceChoice& choice);

  // Reads the places back in the section's order.
  class Reader {
   public:
    explicit Reader(const SectionPlaces& places) : places_(places) {}
    // The place of the next group, whose header states `first`; kLeft past
    // the last one added.
    GroupPlace Next(uint64_t first);

   private:
    uint64_t Varint();
    const SectionPlaces& places_;
    size_t at_ = 0;
    size_t ordinal_ = 0;
    size_t later_ = 0;
    int64_t offset_ = 0;  // of the last group placed in the stream
  };

 private:
  static constexpr uint8_t kNotPlaced = 0;  // 1 to 100: placed, the count
  static constexpr uint8_t kLeft = 0xFE;
  static constexpr uint8_t kLater = 0xFF;
  void Put(uint64_t n);

  std::vector<uint8_t> bytes_;
  size_t groups_ = 0;
  int64_t offset_ = 0;  // of the last group placed in the stream
  std::vector<std::pair<size_t, GroupPlace>> later_;
};

// Where one group of the section goes.
struct Placement {
  uint64_t start;  // first source line
  uint32_t count;  // source lines
  size_t group;    // ordinal in the section
};

// Which placements (in source order) form a longest run whose groups follow
// one another in the section's order.
std::vector<bool> InLongestOrderedRun(const std::vector<Placement>& placements);

}  // namespace vox
