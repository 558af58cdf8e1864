/*
 * Packs the place of each group into a byte stream and reads it back. A group begins with one
 * byte, its line count or a marker, and numbers follow in groups of seven bits. Starts are stored
 * as changes against the previous placed group, so Reader::Next must be called once per group, in
 * the order of adding and with the same `first`. Groups decided late are kept in later_.
 */
#include "section_places.h"

#include <algorithm>

namespace vox {
namespace {

// Keeps small numbers of either sign short: 0, -1, 1, -2 become 0, 1, 2, 3. Adding 1 before
// negating avoids overflow at the lowest int64_t.
uint64_t ZigZag(int64_t n) {
  return n < 0 ? (static_cast<uint64_t>(-(n + 1)) << 1) | 1 : static_cast<uint64_t>(n) << 1;
}
int64_t Signed(uint64_t z) {
  return (z & 1) != 0 ? -static_cast<int64_t>(z >> 1) - 1 : static_cast<int64_t>(z >> 1);
}

GroupPlace PlaceOf(const PlaceChoice& choice) {
  GroupPlace place;
  if (choice.verdict == PlaceChoice::Verdict::kFound) {
    place.kind = GroupPlace::Kind::kPlaced;
    place.start = choice.start;
    place.count = choice.count;
  } else if (choice.verdict == PlaceChoice::Verdict::kNotFound) {
    place.kind = GroupPlace::Kind::kNotPlaced;
    place.why = choice.why;
  }
  return place;
}

}  // namespace

// Low seven bits first, the high bit set on all bytes but the last: 300 is written as AC 02.
void SectionPlaces::Put(uint64_t n) {
  while (n >= 0x80) {
    bytes_.push_back(static_cast<uint8_t>(n | 0x80));
    n >>= 7;
  }
  bytes_.push_back(static_cast<uint8_t>(n));
}

void SectionPlaces::Add(uint64_t first, const PlaceChoice& choice) {
  ++groups_;
  const GroupPlace place = PlaceOf(choice);
  switch (place.kind) {
    case GroupPlace::Kind::kPlaced: {
      bytes_.push_back(static_cast<uint8_t>(place.count));
      const int64_t offset = static_cast<int64_t>(place.start) - static_cast<int64_t>(first);
      Put(ZigZag(offset - offset_));
      offset_ = offset;
      break;
    }
    case GroupPlace::Kind::kNotPlaced:
      bytes_.push_back(kNotPlaced);
      // Next reads these fields in the same order, and the differs bit tells it whether a start
      // follows.
      Put((place.why.differs ? 1u : 0u) | (place.why.there.missing ? 2u : 0u) |
          (place.why.only_used ? 4u : 0u));
      Put(place.why.there.line);
      Put(place.why.there.source_line);
      if (place.why.differs)
        Put(ZigZag(static_cast<int64_t>(place.why.there_start) - static_cast<int64_t>(first)));
      break;
    case GroupPlace::Kind::kLeft:
      bytes_.push_back(kLeft);
      break;
  }
}

void SectionPlaces::AddLater() {
  bytes_.push_back(kLater);
  // Ordinals only grow, so later_ stays sorted, as the search in Settle and the forward scan in
  // Next need.
  later_.emplace_back(groups_++, GroupPlace{});
}

void SectionPlaces::Settle(size_t ordinal, const PlaceChoice& choice) {
  const auto at = std::lower_bound(
      later_.begin(), later_.end(), ordinal,
      [](const std::pair<size_t, GroupPlace>& l, size_t n) { return l.first < n; });
  if (at != later_.end() && at->first == ordinal) at->second = PlaceOf(choice);
}

uint64_t SectionPlaces::Reader::Varint() {
  uint64_t n = 0;
  for (int shift = 0; at_ < places_.bytes_.size(); shift += 7) {
    const uint8_t b = places_.bytes_[at_++];
    n |= static_cast<uint64_t>(b & 0x7F) << shift;
    if ((b & 0x80) == 0) break;
  }
  return n;
}

GroupPlace SectionPlaces::Reader::Next(uint64_t first) {
  GroupPlace place;
  if (at_ >= places_.bytes_.size()) return place;
  const uint8_t kind = places_.bytes_[at_++];
  // Now one more than this group's ordinal, hence the + 1 in the comparisons below.
  ++ordinal_;
  if (kind == kLeft) return place;
  if (kind == kLater) {
    while (later_ < places_.later_.size() && places_.later_[later_].first + 1 < ordinal_) ++later_;
    if (later_ < places_.later_.size() && places_.later_[later_].first + 1 == ordinal_)
      return places_.later_[later_].second;
    return place;
  }
  if (kind == kNotPlaced) {
    place.kind = GroupPlace::Kind::kNotPlaced;
    const uint64_t flags = Varint();
    place.why.differs = (flags & 1) != 0;
    place.why.there.missing = (flags & 2) != 0;
    place.why.only_used = (flags & 4) != 0;
    place.why.there.line = static_cast<uint32_t>(Varint());
    place.why.there.source_line = static_cast<uint32_t>(Varint());
    if (place.why.differs)
      place.why.there_start = static_cast<uint64_t>(static_cast<int64_t>(first) + Signed(Varint()));
    return place;
  }
  place.kind = GroupPlace::Kind::kPlaced;
  place.count = kind;
  offset_ += Signed(Varint());
  place.start = static_cast<uint64_t>(static_cast<int64_t>(first) + offset_);
  return place;
}

// Longest increasing subsequence by binary search, in n log n steps. For groups 2, 0, 1 the run is
// 0, 1 and the result false, true, true.
std::vector<bool> InLongestOrderedRun(const std::vector<Placement>& placements) {
  const size_t n = placements.size();
  std::vector<size_t> tails;  // per run length, the placement ending the run with the least group
  std::vector<size_t> before(n, SIZE_MAX);
  for (size_t i = 0; i < n; ++i) {
    const auto at =
        std::lower_bound(tails.begin(), tails.end(), placements[i].group,
                         [&](size_t t, size_t group) { return placements[t].group < group; });
    // Links to the end of the best run one shorter; the last loop follows these links back from
    // the longest run's end.
    if (at != tails.begin()) before[i] = *(at - 1);
    if (at == tails.end()) {
      tails.push_back(i);
    } else {
      *at = i;
    }
  }
  std::vector<bool> in_run(n, false);
  for (size_t i = tails.empty() ? SIZE_MAX : tails.back(); i != SIZE_MAX; i = before[i])
    in_run[i] = true;
  return in_run;
}

}  // namespace vox
