#include "folded_name_index.h"

#include <algorithm>
#include <cstring>

#include "ascii_fold.h"

namespace vox {
namespace {

constexpr size_t kFirstSlots = 64;
constexpr size_t kMostSlots = size_t{1} << 31;
constexpr size_t kCompactBytes = 4096;

// FNV-1a over the folded bytes.
uint32_t FoldedHash(std::string_view name) {
  uint32_t hash = 2166136261u;
  for (char c : name) hash = (hash ^ static_cast<unsigned char>(FoldAscii(c))) * 16777619u;
  return hash;
}

}  // namespace

void FoldedNameIndex::Clear() {
  names_.clear();
  entries_.clear();
  free_.clear();
  removed_bytes_ = 0;
  slots_.clear();
  chains_ = 0;
  gone_ = 0;
  live_ = 0;
}

void FoldedNameIndex::Reserve(size_t count, size_t bytes) {
  entries_.reserve(entries_.size() + count);
  names_.reserve(names_.size() + bytes);
}

size_t FoldedNameIndex::Probe(std::string_view name, bool for_insert) const {
  const size_t mask = slots_.size() - 1;
  size_t gone = SIZE_MAX;
  for (size_t i = FoldedHash(name) & mask;; i = (i + 1) & mask) {
    const uint32_t slot = slots_[i];
    if (slot == kNone) return for_insert && gone != SIZE_MAX ? gone : i;
    if (slot == kGone) {
      if (gone == SIZE_MAX) gone = i;
    } else if (EqualFoldingAscii(NameAt(slot), name)) {
      return i;
    }
  }
}

bool FoldedNameIndex::Rehash(size_t size) {
  if (size > kMostSlots) return false;
  std::vector<uint32_t> old(size, kNone);
  old.swap(slots_);
  gone_ = 0;
  for (const uint32_t head : old) {
    if (head != kNone && head != kGone) slots_[Probe(NameAt(head), true)] = head;
  }
  return true;
}

void FoldedNameIndex::Compact() {
  // In place, in the order the names stand: the entries keep their places,
  // and no second copy of the names is made.
  std::vector<uint32_t> live;
  live.reserve(live_);
  for (uint32_t e = 0; e < entries_.size(); ++e)
    if (entries_[e].length != 0) live.push_back(e);
  std::sort(live.begin(), live.end(),
            [this](uint32_t a, uint32_t b) { return entries_[a].offset < entries_[b].offset; });
  size_t to = 0;
  for (const uint32_t e : live) {
    Entry& entry = entries_[e];
    std::memmove(names_.data() + to, names_.data() + entry.offset, entry.length);
    entry.offset = static_cast<uint32_t>(to);
    to += entry.length;
  }
  names_.resize(to);
  removed_bytes_ = 0;
}

bool FoldedNameIndex::Insert(std::string_view name) {
  if (name.empty()) return true;
  if (entries_.size() >= kGone && free_.empty()) return false;
  if (names_.size() + name.size() > UINT32_MAX) return false;
  // At most half of the slots in use, counting those of removed chains.
  if ((chains_ + gone_ + 1) * 2 > slots_.size()) {
    size_t size = kFirstSlots;
    if (!slots_.empty())
      size = (chains_ + 1) * 4 > slots_.size() ? slots_.size() * 2 : slots_.size();
    if (!Rehash(size)) return false;
  }
  const size_t i = Probe(name, true);
  const bool new_chain = slots_[i] == kNone || slots_[i] == kGone;
  // The place in byte order: after `before`, ahead of `at`.
  uint32_t before = kNone;
  uint32_t at = new_chain ? kNone : slots_[i];
  while (at != kNone && NameAt(at) < name) {
    before = at;
    at = entries_[at].next;
  }
  if (at != kNone && NameAt(at) == name) return true;
  // Room from removed names rather than a larger buffer, where they hold
  // much of it. The entries keep their places.
  if (names_.size() + name.size() > names_.capacity() && removed_bytes_ * 4 >= names_.size())
    Compact();
  // The entry of a removed name is taken again: names come and go during a
  // run (its temporary names) without the entries growing.
  const Entry entry{static_cast<uint32_t>(names_.size()), static_cast<uint32_t>(name.size()), at};
  uint32_t added = static_cast<uint32_t>(entries_.size());
  if (free_.empty()) {
    entries_.push_back(entry);
  } else {
    added = free_.back();
    free_.pop_back();
    entries_[added] = entry;
  }
  names_.append(name);
  if (before != kNone) {
    entries_[before].next = added;
  } else {
    if (slots_[i] == kGone) --gone_;
    if (new_chain) ++chains_;
    slots_[i] = added;
  }
  ++live_;
  return true;
}

void FoldedNameIndex::Remove(std::string_view name) {
  if (slots_.empty() || name.empty()) return;
  const size_t i = Probe(name, false);
  if (slots_[i] == kNone) return;
  uint32_t before = kNone;
  uint32_t at = slots_[i];
  while (at != kNone && NameAt(at) != name) {
    before = at;
    at = entries_[at].next;
  }
  if (at == kNone) return;
  const uint32_t next = entries_[at].next;
  if (before != kNone) {
    entries_[before].next = next;
  } else if (next != kNone) {
    slots_[i] = next;
  } else {
    // The chain is gone; later probes must still pass this slot.
    slots_[i] = kGone;
    --chains_;
    ++gone_;
  }
  removed_bytes_ += entries_[at].length;
  entries_[at].length = 0;
  free_.push_back(at);
  --live_;
  // The bytes of removed names stay until they outweigh the others.
  if (removed_bytes_ > names_.size() - removed_bytes_ + kCompactBytes) Compact();
}

bool FoldedNameIndex::Contains(std::string_view name) const {
  if (slots_.empty() || name.empty()) return false;
  const uint32_t head = slots_[Probe(name, false)];
  for (uint32_t at = head; at != kNone; at = entries_[at].next)
    if (NameAt(at) == name) return true;
  return false;
}

std::string_view FoldedNameIndex::Find(std::string_view name) const {
  if (slots_.empty() || name.empty()) return {};
  const uint32_t head = slots_[Probe(name, false)];
  return head == kNone ? std::string_view() : NameAt(head);
}

void FoldedNameIndex::Matches(std::string_view name, std::vector<std::string_view>* matches) const {
  if (slots_.empty() || name.empty()) return;
  for (uint32_t at = slots_[Probe(name, false)]; at != kNone; at = entries_[at].next)
    matches->push_back(NameAt(at));
}

void FoldedNameIndex::Sorted(std::vector<std::string_view>* names) const {
  names->clear();
  names->reserve(live_);
  for (uint32_t e = 0; e < entries_.size(); ++e)
    if (entries_[e].length != 0) names->push_back(NameAt(e));
  std::sort(names->begin(), names->end());
}

void FoldedNameIndex::SortedHandles(std::vector<uint32_t>* handles) const {
  handles->clear();
  handles->reserve(live_);
  for (uint32_t e = 0; e < entries_.size(); ++e)
    if (entries_[e].length != 0) handles->push_back(e);
  std::sort(handles->begin(), handles->end(),
            [this](uint32_t a, uint32_t b) { return NameAt(a) < NameAt(b); });
}

}  // namespace vox
