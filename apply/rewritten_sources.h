// The sources rewritten so far in a run, so that no source is rewritten
// twice, whatever spelling or link names it. A source's previous file is
// known by device and inode and by its size and modification time as well:
// it lives on as a backup, and once another rewrite replaces that backup its
// inode is given to the next new file (this run's or another's). The new
// file stays the source's for the rest of the run, and its time may still
// change when it is closed (Windows): it is known by device and inode.
#pragma once

#include <algorithm>
#include <compare>
#include <cstdint>
#include <cstdlib>
#include <forward_list>
#include <new>
#include <type_traits>

#include "disk.h"

namespace vox {

// A set of fixed-size keys in one array, for a run that meets tens of
// thousands of sources: the keys themselves and nothing beside them (a
// node-based set costs three pointers and an allocation a key). The array
// is two sorted runs: the older keys and the recent ones; a key goes into
// the recent run in place, and the runs are merged once the recent one
// outgrows the square root of the older (both steps then cost about that
// root a key). The array grows by realloc, which moves large blocks by
// their pages instead of copying them.
template <typename Key>
class SortedKeys {
 public:
  SortedKeys() = default;
  SortedKeys(const SortedKeys&) = delete;
  SortedKeys& operator=(const SortedKeys&) = delete;
  ~SortedKeys() { std::free(keys_); }

  void Insert(const Key& key);
  bool Contains(const Key& key) const;
  size_t size() const { return size_; }

 private:
  void Grow();

  Key* keys_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
  size_t older_ = 0;  // keys_[0, older_) and keys_[older_, size_) are sorted
};

class RewrittenSources {
 public:
  void Add(const FileStatus& before, const FileStatus& after) {
    On(before.id.volume).previous.Insert({before.id.index, before.size, before.mtime_ns});
    On(after.id.volume).rewritten.Insert(after.id.index);
  }
  bool Contains(const FileStatus& status) const {
    for (const Volume& volume : volumes_) {
      if (volume.volume != status.id.volume) continue;
      return volume.rewritten.Contains(status.id.index) ||
             volume.previous.Contains({status.id.index, status.size, status.mtime_ns});
    }
    return false;
  }

 private:
  struct PreviousFile {
    uint64_t index = 0;
    uint64_t size = 0;
    int64_t mtime_ns = 0;
    auto operator<=>(const PreviousFile&) const = default;
  };
  // The files of one volume, known by their index on it: a run's sources
  // lie on one volume or a few, and the keys need not repeat it.
  struct Volume {
    explicit Volume(uint64_t id) : volume(id) {}
    uint64_t volume;
    SortedKeys<PreviousFile> previous;
    SortedKeys<uint64_t> rewritten;
  };
  Volume& On(uint64_t volume) {
    for (Volume& known : volumes_) {
      if (known.volume == volume) return known;
    }
    return volumes_.emplace_front(volume);
  }
  std::forward_list<Volume> volumes_;
};

template <typename Key>
void SortedKeys<Key>::Insert(const Key& key) {
  static_assert(std::is_trivially_copyable_v<Key>);
  if (Contains(key)) return;
  if (size_ == capacity_) Grow();
  Key* const end = keys_ + size_;
  Key* const at = std::upper_bound(keys_ + older_, end, key);
  std::copy_backward(at, end, end + 1);
  *at = key;
  ++size_;
  const size_t recent = size_ - older_;
  if (recent >= 32 && recent * recent > older_) {
    std::inplace_merge(keys_, keys_ + older_, keys_ + size_);
    older_ = size_;
  }
}

template <typename Key>
bool SortedKeys<Key>::Contains(const Key& key) const {
  return std::binary_search(keys_, keys_ + older_, key) ||
         std::binary_search(keys_ + older_, keys_ + size_, key);
}

template <typename Key>
void SortedKeys<Key>::Grow() {
  const size_t capacity = capacity_ < 16 ? 16 : capacity_ + capacity_ / 2;
  void* const grown = std::realloc(static_cast<void*>(keys_), capacity * sizeof(Key));
  if (grown == nullptr) throw std::bad_alloc();
  keys_ = static_cast<Key*>(grown);
  capacity_ = capacity;
}

}  // namespace vox
