#include "folded_name_index.h"

#include "paths.h"

namespace vox {
namespace {

constexpr size_t kFirstSlots = 64;

// FNV-1a over the folded bytes.
uint32_t FoldedHash(std::string_view name) {
  uint32_t hash = 2166136261u;
  for (char c : name) hash = (hash ^ static_cast<unsigned char>(FoldAscii(c))) * 16777619u;
  return hash;
}

}  // namespace

void FoldedNameIndex::Clear() {
  names_.clear();
  slots_.clear();
  used_ = 0;
}

size_t FoldedNameIndex::Probe(std::string_view name) const {
  const size_t mask = slots_.size() - 1;
  for (size_t i = FoldedHash(name) & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.length == 0 || EqualFoldingAscii(NameAt(slot), name)) return i;
  }
}

bool FoldedNameIndex::Grow() {
  const size_t size = slots_.empty() ? kFirstSlots : slots_.size() * 2;
  if (size > (size_t{1} << 31)) return false;
  std::vector<Slot> old(size);
  old.swap(slots_);
  for (const Slot& slot : old) {
    if (slot.length != 0) slots_[Probe(NameAt(slot))] = slot;
  }
  return true;
}

bool FoldedNameIndex::Insert(std::string_view name) {
  if (name.empty()) return true;
  if (names_.size() + name.size() > UINT32_MAX) return false;
  if ((used_ + 1) * 2 > slots_.size() && !Grow()) return false;
  Slot& slot = slots_[Probe(name)];
  if (slot.length != 0 && !(name < NameAt(slot))) return true;
  if (slot.length == 0) ++used_;
  // A replaced name's bytes stay unused in names_; replacements are rare.
  slot.offset = static_cast<uint32_t>(names_.size());
  slot.length = static_cast<uint32_t>(name.size());
  names_.append(name);
  return true;
}

std::string_view FoldedNameIndex::Find(std::string_view name) const {
  if (slots_.empty() || name.empty()) return {};
  const Slot& slot = slots_[Probe(name)];
  return slot.length == 0 ? std::string_view() : NameAt(slot);
}

}  // namespace vox
