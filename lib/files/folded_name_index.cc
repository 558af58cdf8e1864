#include "folded_name_index.h"

#include <algorithm>
#include <cstring>

#include "ascii_fold.h"

namespace vox {
namespace {

constexpr size_t kFirstSlots = 64;
constexpr size_t kMostSlots = size_t{1} << 31;
constexpr size_t kCompactBytes = 4096;

constexpr std::string_view kBackupExtension = ".bak";

// Up to the last "."; the whole name when it holds none. Names are short,
// and the last "." is near their end.
std::string_view NamePartOf(std::string_view name) {
  for (size_t i = name.size(); i > 0; --i)
    if (name[i - 1] == '.') return name.substr(0, i - 1);
  return name;
}

// Whether `name` ends in ".bak" when ASCII letters are folded: the spelling
// of a backup name, or of one folding equal to it.
bool FoldsToBackupName(std::string_view name) {
  return name.size() >= kBackupExtension.size() &&
         EqualFoldingAscii(name.substr(name.size() - kBackupExtension.size()), kBackupExtension);
}

// FNV-1a over the folded bytes of a name part.
uint32_t PartHash(std::string_view part) {
  uint32_t hash = 2166136261u;
  for (char c : part) hash = (hash ^ static_cast<unsigned char>(FoldAscii(c))) * 16777619u;
  return hash;
}

// Of the name part only: a name and its backup name start their probes at
// one slot, where a mark on the first is found.
uint32_t FoldedHash(std::string_view name) { return PartHash(NamePartOf(name)); }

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
  marks_ = 0;
  marked_bytes_ = 0;
}

std::string FoldedNameIndex::BackupOf(uint32_t entry) const {
  std::string backup(NamePartOf(NameAt(entry)));
  backup += kBackupExtension;
  return backup;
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
    } else if (const std::string_view at = NameAt(slot);
               // Names of one name part share their first slot: their last
               // bytes tell most apart.
               at.size() == name.size() && FoldAscii(at.back()) == FoldAscii(name.back()) &&
               EqualFoldingAscii(at, name)) {
      return i;
    }
  }
}

template <typename Visit>
void FoldedNameIndex::ForEachOfNamePart(std::string_view name, Visit visit) const {
  // Every name of this name part starts its probe at the same slot, and none
  // is placed past a free one.
  const std::string_view part = name.substr(0, name.size() - kBackupExtension.size());
  const size_t n = part.size();
  const size_t mask = slots_.size() - 1;
  for (size_t i = PartHash(part) & mask; slots_[i] != kNone; i = (i + 1) & mask) {
    const uint32_t head = slots_[i];
    if (head == kGone) continue;
    // Its name part is `part` folded: the cheap tests first.
    const std::string_view h = NameAt(head);
    if (h.size() < n || (h.size() > n && h[n] != '.')) continue;
    if (n > 0 && FoldAscii(h[n - 1]) != FoldAscii(part[n - 1])) continue;
    if (!EqualFoldingAscii(h.substr(0, n), part) || NamePartOf(h).size() != n) continue;
    // A chain's names fold equal, so their name parts do too.
    for (uint32_t at = head; at != kNone; at = entries_[at].next)
      if (!visit(at)) return;
  }
}

uint32_t FoldedNameIndex::Bearer(std::string_view name) const {
  const std::string_view part = name.substr(0, name.size() - kBackupExtension.size());
  uint32_t found = kNone;
  ForEachOfNamePart(name, [&](uint32_t at) {
    // The names of a chain fold equal: their name parts are as long as `part`.
    if (entries_[at].backup != 0 && NameAt(at).substr(0, part.size()) == part) found = at;
    return found == kNone;
  });
  return found;
}

bool FoldedNameIndex::HoldsBackupName(std::string_view name, uint32_t* bearer) const {
  const std::string_view part = name.substr(0, name.size() - kBackupExtension.size());
  bool held = false;
  ForEachOfNamePart(name, [&](uint32_t at) {
    const std::string_view spelled = NameAt(at);
    // The extension tells most names of this name part apart.
    if (spelled.back() == name.back() && spelled == name) {
      held = true;
    } else if (spelled.substr(0, part.size()) == part) {
      if (entries_[at].backup != 0) {
        held = true;
      } else if (*bearer == kNone) {
        *bearer = at;
      }
    }
    return !held;
  });
  return held;
}

void FoldedNameIndex::Unmark(uint32_t entry) {
  entries_[entry].backup = 0;
  --marks_;
  --live_;
  marked_bytes_ -= NamePartOf(NameAt(entry)).size() + kBackupExtension.size();
}

void FoldedNameIndex::Unfold() {
  for (uint32_t e = 0; marks_ != 0 && e < entries_.size(); ++e) {
    if (entries_[e].length == 0 || entries_[e].backup == 0) continue;
    const std::string backup = BackupOf(e);
    Unmark(e);
    // Room for it was made sure of when it was marked.
    InsertEntry(backup);
  }
}

// Only heads are placed anew, since the rest of a chain hangs on its entries. A refused size
// leaves the table as it was.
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
  if (name.ends_with(kBackupExtension) && !slots_.empty()) {
    uint32_t bearer = kNone;
    if (HoldsBackupName(name, &bearer)) return true;
    // A mark, where one can be given an entry of its own later: no more
    // names than the entries, the names' bytes and the slots can hold.
    if (bearer != kNone && entries_.size() + marks_ < kGone &&
        names_.size() + marked_bytes_ + name.size() <= UINT32_MAX &&
        (chains_ + gone_ + marks_ + 1) * 2 <= kMostSlots) {
      entries_[bearer].backup = 1;
      ++marks_;
      ++live_;
      marked_bytes_ += name.size();
      return true;
    }
  }
  return InsertEntry(name);
}

bool FoldedNameIndex::InsertEntry(std::string_view name) {
  if (entries_.size() >= kGone && free_.empty()) return false;
  if (names_.size() + name.size() > UINT32_MAX || name.size() > kLongestName) return false;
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
  Entry entry;
  entry.offset = static_cast<uint32_t>(names_.size());
  entry.length = static_cast<uint32_t>(name.size()) & kLongestName;
  entry.next = at;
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
  uint32_t before = kNone;
  uint32_t at = slots_[i];
  while (at != kNone && NameAt(at) != name) {
    before = at;
    at = entries_[at].next;
  }
  if (at == kNone) {
    // A backup name kept as a mark.
    if (marks_ != 0 && name.ends_with(kBackupExtension)) {
      if (const uint32_t bearer = Bearer(name); bearer != kNone) Unmark(bearer);
    }
    return;
  }
  // The name goes; its backup name stays, on another name or as its own.
  std::string backup;
  if (entries_[at].backup != 0) {
    backup = BackupOf(at);
    Unmark(at);
  }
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
  // Room for it was made sure of when it was marked.
  if (!backup.empty()) Insert(backup);
}

bool FoldedNameIndex::Contains(std::string_view name) const {
  if (slots_.empty() || name.empty()) return false;
  if (marks_ != 0 && name.ends_with(kBackupExtension)) {
    uint32_t bearer = kNone;
    return HoldsBackupName(name, &bearer);
  }
  const uint32_t head = slots_[Probe(name, false)];
  for (uint32_t at = head; at != kNone; at = entries_[at].next)
    if (NameAt(at) == name) return true;
  return false;
}

std::string_view FoldedNameIndex::Find(std::string_view name, bool* spelled) const {
  bool exact = false;
  if (spelled == nullptr) spelled = &exact;
  *spelled = false;
  if (slots_.empty() || name.empty()) return {};
  if (marks_ == 0 || !FoldsToBackupName(name)) {
    const uint32_t head = slots_[Probe(name, false)];
    for (uint32_t at = head; at != kNone && !*spelled; at = entries_[at].next)
      *spelled = NameAt(at) == name;
    return head == kNone ? std::string_view() : NameAt(head);
  }
  // Among the names of its name part: those that fold equal to it, and the
  // backup names kept as marks, which all do.
  const bool backup_spelled = name.ends_with(kBackupExtension);
  const std::string_view part = name.substr(0, name.size() - kBackupExtension.size());
  std::string_view first;
  bool marked = false;
  std::string backup;
  ForEachOfNamePart(name, [&](uint32_t at) {
    const std::string_view kept = NameAt(at);
    if (kept.size() == name.size() && FoldAscii(kept.back()) == FoldAscii(name.back()) &&
        EqualFoldingAscii(kept, name)) {
      if (kept == name) *spelled = true;
      if (first.empty() || kept < first) {
        first = kept;
        marked = false;
      }
    }
    if (entries_[at].backup != 0) {
      if (backup_spelled && kept.substr(0, part.size()) == part) *spelled = true;
      backup = BackupOf(at);
      if (first.empty() || backup < first) {
        found_.swap(backup);
        first = found_;
        marked = true;
      }
    }
    return true;
  });
  return marked ? std::string_view(found_) : first;
}

void FoldedNameIndex::Matches(std::string_view name, std::vector<std::string_view>* matches) {
  if (slots_.empty() || name.empty()) return;
  Unfold();
  for (uint32_t at = slots_[Probe(name, false)]; at != kNone; at = entries_[at].next)
    matches->push_back(NameAt(at));
}

void FoldedNameIndex::Sorted(std::vector<std::string_view>* names) {
  Unfold();
  names->clear();
  names->reserve(live_);
  for (uint32_t e = 0; e < entries_.size(); ++e)
    if (entries_[e].length != 0) names->push_back(NameAt(e));
  std::sort(names->begin(), names->end());
}

void FoldedNameIndex::SortedHandles(std::vector<uint32_t>* handles) {
  Unfold();
  handles->clear();
  handles->reserve(live_);
  for (uint32_t e = 0; e < entries_.size(); ++e)
    if (entries_[e].length != 0) handles->push_back(e);
  std::sort(handles->begin(), handles->end(),
            [this](uint32_t a, uint32_t b) { return NameAt(a) < NameAt(b); });
}

}  // namespace vox
