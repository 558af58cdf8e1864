// Line groups: the versions of one statement in several languages, on
// consecutive lines, collected while a file is read. The group is a plain
// container; the rule that decides which lines form one is in group_rule.h,
// and each program writes groups in its own way.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "always_inline.h"
#include "group_overflow.h"
#include "line_rule.h"
#include "line_sink.h"
#include "text.h"

namespace vox {

// A source line taken apart. Its texts are views: after MakeLineEntry or a
// copy they point into the entry's own storage (the tag may also point to a
// text that outlives the entry's use), so filling an entry line after line
// allocates nothing once its storage is large enough. Moving an entry hands
// over its storage; the views stay valid.
class LineEntry {
 public:
  LineEntry() = default;
  LineEntry(const LineEntry& other) { *this = other; }
  // Copies the other's texts into this entry's storage.
  LineEntry& operator=(const LineEntry& other);
  LineEntry(LineEntry&& other) noexcept { Swap(other); }
  LineEntry& operator=(LineEntry&& other) noexcept {
    Swap(other);
    return *this;
  }
  ~LineEntry() = default;
  void Swap(LineEntry& other) noexcept;

  // Storage for the longest line that reading hands out.
  void ReserveForLongestLine();
  // Holds a copy of `line` as its text, not taken apart (code and tag empty,
  // nothing hidden).
  void Keep(std::string_view line);
  // Holds copies of the given parts (which must not view its own storage),
  // as a line taken apart elsewhere.
  void Assign(std::string_view line, std::string_view line_code, std::string_view line_tag,
              bool is_commented);

  // Moves the views that stand in the bytes [from, from + size) to the same
  // place in the bytes at `to`, those of its own storage excepted: the
  // bytes they viewed were moved there.
  void MoveViews(uintptr_t from, size_t size, const char* to);

  // The views are set by the calls above; a view assigned from outside must
  // outlive the entry's use.
  bool commented = false;
  std::string_view text;  // the line as read
  std::string_view code;  // marker blanked, annotation cut off
  std::string_view tag;   // normal form; empty when the line has none
  // AnnotationHidesText(text): written anew, the line would lose text.
  bool hides_text = false;

 private:
  friend void MakeLineEntry(std::string_view line, size_t last_pair, LineEntry* entry);
  friend void MakeLineEntryInPlace(std::string_view line, size_t last_pair, LineEntry* entry);
  friend bool TakeApartUsualEnding(char* storage, size_t size, size_t last_pair, LineEntry* entry);
  friend void MakeLineEntryView(std::string_view line, size_t last_pair, LineEntry* entry);
  // Room for `size` bytes; what the storage held is kept when `keep` is set.
  char* Reserve(size_t size, bool keep);

  std::unique_ptr<char[]> storage_;
  size_t capacity_ = 0;
};

// Fills `entry` from a line as read. `line` may be `entry->text` itself: the
// line is then taken apart where it stands.
void MakeLineEntry(std::string_view line, LineEntry* entry);
// The same for a line whose LastAmpersandPair (source_line.h) is known.
inline void MakeLineEntry(std::string_view line, size_t last_pair, LineEntry* entry);
// MakeLineEntry for a line whose bytes stay where they are while the entry
// is used (a walk holds them in its reader's buffer): the usual line's text,
// and its code and tag where they are the line's own bytes, view `line`;
// only a commented line's code, with its marker blanked, and a tag not in
// its normal form are copied into the entry. Any other line is copied whole.
inline void MakeLineEntryView(std::string_view line, size_t last_pair, LineEntry* entry);
// MakeLineEntry for any line, `line` in the entry's own storage included.
void MakeLineEntryInPlace(std::string_view line, size_t last_pair, LineEntry* entry);
// MakeLineEntry's quick way for the line held in `storage` (the entry's own,
// with room for its code and tag) that ends in the usual "&& VOX(cc)":
// false, with nothing done, for any other.
inline bool TakeApartUsualEnding(char* storage, size_t size, size_t last_pair, LineEntry* entry);
// MakeLineEntry's parts as strings. Code: the line with its marker blanked
// and its annotation (with up to two blanks before it) cut off.
void SplitSourceLine(std::string_view line, std::string* code, bool* commented, LanguageTag* tag);

class LineGroup {
 public:
  static constexpr uint32_t kCapacity = 100;

  LineGroup();
  // Copies the entries of the group (not the free entry).
  LineGroup(const LineGroup& other);
  LineGroup& operator=(const LineGroup& other);

  // Appends a copy; throws GroupOverflow when the group is full.
  void Add(const LineEntry& entry, uint64_t line_number);
  // Appends `entry` by exchanging its texts with those of the free entry, so
  // that nothing is copied; `entry` is left holding that entry's old texts
  // (and their buffers). Throws GroupOverflow, `entry` untouched, when full.
  void Add(LineEntry&& entry, uint64_t line_number);

  // The free entry after the last one: a line can be taken apart there and
  // then appended where it stands. The Add calls overwrite it, unless the
  // walk holds it (HoldFreeEntry).
  LineEntry& free_entry() { return first_[count_]; }
  // Appends the free entry; throws GroupOverflow when the group is full.
  void AddFreeEntry(uint64_t line_number) { Append(line_number); }
  // The walk's way to hand out a group while its free entry holds the line
  // after it: the calls of the group's user (Add, Clear) then keep that
  // entry, after the entries they add, and ClearToFreeEntry makes it the
  // first.
  void HoldFreeEntry() { held_ = first_ + count_; }
  // Empties the group; the free entry held, with what it holds, becomes the
  // first entry's place, so that appending it starts the next group.
  void ClearToFreeEntry() {
    if (held_ != nullptr) first_ = held_;
    held_ = nullptr;
    count_ = 0;
    // Room after it for a whole group and its free entry.
    if (first_ + kCapacity + 1 > entries_ + kSlots) {
      entries_[0].Swap(*first_);
      first_ = entries_;
    }
  }
  // The first entry whose tag is `tag`, cut as tags are read; count() when none.
  uint32_t IndexOfTag(std::string_view tag) const {
    tag = tag.substr(0, kTagCapacity);
    for (uint32_t i = 0; i < count_; ++i)
      if (SameTag(first_[i].tag, tag)) return i;
    return count_;
  }
  bool FindTag(std::string_view tag) const { return IndexOfTag(tag) < count_; }
  bool IsEmpty() const { return count_ == 0; }
  uint32_t count() const { return count_; }
  uint64_t first_line() const { return first_line_; }
  const LineEntry& entry(uint32_t i) const { return first_[i]; }
  LineEntry& entry(uint32_t i) { return first_[i]; }
  void Clear() { count_ = 0; }

 private:
  // The free entry, now counted; throws GroupOverflow when there is none.
  LineEntry& Append(uint64_t line_number) {
    if (count_ >= kCapacity) throw GroupOverflow{};
    if (count_ == 0) first_line_ = line_number;
    return first_[count_++];
  }
  // Append for an entry from outside: a held free entry moves one place on.
  LineEntry& AppendOther(uint64_t line_number) {
    if (count_ >= kCapacity) throw GroupOverflow{};
    if (held_ == first_ + count_) first_[count_].Swap(*++held_);
    return Append(line_number);
  }

  // Entries for a group and its free entry from any first_ up to the middle,
  // so that ClearToFreeEntry seldom moves one; those of the upper half get
  // their storage when they are first used.
  static constexpr size_t kSlots = 2 * (kCapacity + 1);
  uint64_t first_line_ = 0;
  uint32_t count_ = 0;
  LineEntry* first_;           // the group's first entry, in entries_
  LineEntry* held_ = nullptr;  // HoldFreeEntry: the entry held
  LineEntry entries_[kSlots];
};

// Whether the eight bytes at `tail` are what follows the "&&" of the usual
// annotation "&& VOX(cc)": " VOX(", two characters of code, ")". One load.
VOX_ALWAYS_INLINE bool IsUsualAnnotationTail(const char* tail) {
  if constexpr (std::endian::native == std::endian::little) {
    // " VOX(" in the low bytes, ")" in the high one, the code's two left out.
    constexpr uint64_t kFixed = 0x2900'0028'584F'5620u;
    constexpr uint64_t kFixedMask = 0xFF00'00FF'FFFF'FFFFu;
    uint64_t bytes;
    std::memcpy(&bytes, tail, 8);
    return (bytes & kFixedMask) == kFixed;
  }
  return std::string_view(tail, 5) == " VOX(" && tail[7] == ')';
}

namespace line_group_detail {

// Whether the line's last "&&", at `last_pair`, ends it as the usual
// annotation "&& VOX(cc)" does: its tag is then known without a search.
inline bool HasUsualEnding(const char* s, size_t size, size_t last_pair) {
  if (size < 10 || last_pair != size - 10) return false;
  const char* w = s + last_pair;
  if (w[7] == ')' || w[8] == ')' || w[9] != ')') return false;
  return IsUsualAnnotationTail(w + 2);
}

// The index of the first character that is not a blank; the line has one.
inline size_t FirstNonBlank(const char* s) {
  if constexpr (std::endian::native != std::endian::little) {
    size_t i = 0;
    while (s[i] == ' ') ++i;
    return i;
  }
  constexpr uint64_t kBlanks = 0x2020'2020'2020'2020u;
  for (size_t i = 0;; i += 8) {
    uint64_t w;
    std::memcpy(&w, s + i, 8);
    w ^= kBlanks;
    if (w != 0) return i + static_cast<size_t>(__builtin_ctzll(w)) / 8;
  }
}

}  // namespace line_group_detail

VOX_ALWAYS_INLINE bool TakeApartUsualEnding(char* storage, size_t size, size_t last_pair,
                                            LineEntry* entry) {
  using namespace line_group_detail;
  if (!HasUsualEnding(storage, size, last_pair)) return false;
  // The "&&" stops it, ten bytes or more before the end of the storage.
  const size_t first = FirstNonBlank(storage);
  // A marker "&&" may be the annotation's own: the long way.
  if (storage[first] == '&') return false;
  entry->commented = storage[first] == '*';
  char* code = storage;
  if (entry->commented) {
    code = storage + size;
    std::memcpy(code, storage, size);
    code[first] = ' ';
  }
  char* tag = storage + 2 * size;
  const char* w = storage + last_pair;
  tag[0] = 'V';
  tag[1] = 'O';
  tag[2] = 'X';
  tag[3] = '(';
  tag[4] = LowCaseCp437(UpCaseCp437(w[7]));
  tag[5] = LowCaseCp437(UpCaseCp437(w[8]));
  tag[6] = ')';
  // Cut at the "&&" and drop at most two blanks right before it.
  size_t end = last_pair;
  if (end > 0 && code[end - 1] == ' ') --end;
  if (end > 0 && code[end - 1] == ' ') --end;
  entry->code = std::string_view(code, end);
  entry->tag = std::string_view(tag, 7);
  entry->hides_text = false;
  return true;
}

// Inline, the usual line: copied into the entry's storage and taken apart
// there without a call; any other goes the long way.
VOX_ALWAYS_INLINE void MakeLineEntry(std::string_view line, size_t last_pair, LineEntry* entry) {
  const size_t size = line.size();
  char* storage = entry->storage_.get();
  const bool apart = line.data() + size <= storage || line.data() >= storage + entry->capacity_;
  if (apart && 2 * size + kTagCapacity <= entry->capacity_) {
    std::memcpy(storage, line.data(), size);
    entry->text = std::string_view(storage, size);
    if (TakeApartUsualEnding(storage, size, last_pair, entry)) return;
    line = entry->text;
  }
  MakeLineEntryInPlace(line, last_pair, entry);
}

VOX_ALWAYS_INLINE void MakeLineEntryView(std::string_view line, size_t last_pair,
                                         LineEntry* entry) {
  using namespace line_group_detail;
  const char* const s = line.data();
  const size_t size = line.size();
  // Room for a copy of the code and the tag; an entry without it goes the
  // long way once, which gives it that room.
  if (size + kTagCapacity <= entry->capacity_ && HasUsualEnding(s, size, last_pair)) {
    // The "&&" stops it, ten bytes or more before the line's end.
    const size_t first = FirstNonBlank(s);
    // A marker "&&" may be the annotation's own: the long way.
    if (s[first] != '&') {
      const bool commented = s[first] == '*';
      char* const storage = entry->storage_.get();
      // The code: the line up to the "&&", its marker (before the "&&")
      // blanked in a copy.
      const char* code = s;
      if (commented) {
        CopyLineBytes(storage, s, last_pair);
        storage[first] = ' ';
        code = storage;
      }
      // Cut at the "&&" and drop at most two blanks right before it.
      size_t end = last_pair;
      if (end > 0 && code[end - 1] == ' ') --end;
      if (end > 0 && code[end - 1] == ' ') --end;
      entry->text = line;
      entry->commented = commented;
      entry->code = std::string_view(code, end);
      const char* const w = s + last_pair;
      // Two small ASCII letters are the usual code, in its normal form.
      const auto small = [](char c) { return static_cast<unsigned char>(c - 'a') < 26; };
      const bool usual = small(w[7]) && small(w[8]);
      const char c1 = usual ? w[7] : LowCaseCp437(UpCaseCp437(w[7]));
      const char c2 = usual ? w[8] : LowCaseCp437(UpCaseCp437(w[8]));
      if (c1 == w[7] && c2 == w[8]) {
        entry->tag = std::string_view(w + 3, 7);  // "VOX(cc)" as it stands
      } else {
        char* const tag = storage + size;
        std::memcpy(tag, w + 3, 4);
        tag[4] = c1;
        tag[5] = c2;
        tag[6] = ')';
        entry->tag = std::string_view(tag, 7);
      }
      entry->hides_text = false;
      return;
    }
  }
  MakeLineEntryInPlace(line, last_pair, entry);
}

}  // namespace vox
