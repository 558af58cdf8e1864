#include "source_match_filter.h"

#include <algorithm>

namespace vox {
namespace {

uint64_t Mix(uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ULL;
  x ^= x >> 33;
  return x;
}

uint64_t LineHash(const KeyLine& line) { return Mix(line.code ^ Mix(line.language + 1)); }

// The same for a and b either way round, and unlike any line's.
uint64_t PairHash(uint64_t a, uint64_t b) {
  return Mix(std::min(a, b) * 31 + std::max(a, b) + 0x9e3779b97f4a7c15ULL);
}

// Bits set per key, each from its own part of the hash.
constexpr int kProbes = 7;

}  // namespace

SourceMatchFilter::SourceMatchFilter(uint64_t source_bytes) {
  // A source line is about 50 bytes; with the pairs of its group's lines
  // about two keys, 10 bits each: a wrong "yes" for a line or pair in about
  // 200 (a group is looked for only when each of its lines and pairs says
  // yes), in a 32nd of the source's size. At most 2^32 bits.
  const uint64_t bits = std::clamp<uint64_t>(source_bytes / 4, 1 << 16, uint64_t{1} << 32);
  bits_.assign(static_cast<size_t>((bits + 63) / 64), 0);
  size_ = bits_.size() * 64;
}

uint64_t SourceMatchFilter::Bit(uint64_t hash, int probe) const {
  const uint64_t low = hash & 0xffffffffu;
  const uint64_t high = hash >> 32;
  const uint64_t x = (low + static_cast<uint64_t>(probe) * high) & 0xffffffffu;
  return (x * size_) >> 32;
}

void SourceMatchFilter::Set(uint64_t hash) {
  for (int i = 0; i < kProbes; ++i) {
    const uint64_t bit = Bit(hash, i);
    bits_[static_cast<size_t>(bit / 64)] |= uint64_t{1} << (bit % 64);
  }
}

bool SourceMatchFilter::Has(uint64_t hash) const {
  for (int i = 0; i < kProbes; ++i) {
    const uint64_t bit = Bit(hash, i);
    if ((bits_[static_cast<size_t>(bit / 64)] >> (bit % 64) & 1) == 0) return false;
  }
  return true;
}

void SourceMatchFilter::Add(const std::vector<KeyLine>& group) {
  for (size_t i = 0; i < group.size(); ++i) {
    if (group[i].language == LanguageIds::kNone) continue;
    const uint64_t line = LineHash(group[i]);
    Set(line);
    for (size_t j = 0; j < i; ++j)
      if (group[j].language != LanguageIds::kNone) Set(PairHash(LineHash(group[j]), line));
  }
}

bool SourceMatchFilter::MayMatch(const GroupKeys& keys) const {
  // A group that holds every line holds each line and each pair of them.
  if (keys.lines.empty()) return false;
  for (size_t i = 0; i < keys.lines.size(); ++i) {
    const uint64_t line = LineHash(keys.lines[i]);
    if (!Has(line)) return false;
    for (size_t j = 0; j < i; ++j)
      if (!Has(PairHash(LineHash(keys.lines[j]), line))) return false;
  }
  return true;
}

bool SourceMatchFilter::MayShare(const GroupKeys& keys) const {
  for (const KeyLine& line : keys.lines)
    if (Has(LineHash(line))) return true;
  return false;
}

}  // namespace vox
