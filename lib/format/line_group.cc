/*
 * Takes source lines apart into text, code and tag, and copies, swaps and collects the entries
 * that hold them. MakeLineEntryInPlace is the general path: it brings the line to the start of the
 * entry's buffer, tries the quick way for the usual ending, and otherwise blanks the marker in a
 * copy and cuts the code at the annotation. Since views point into that buffer, code that replaces
 * it must also set or exchange the views.
 */
#include "line_group.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "line_rule.h"
#include "source_line.h"

namespace vox {

// Growth at least doubles the capacity, so ever longer lines allocate seldom. The old buffer is
// freed on return and no view is adjusted: the caller must set again those that pointed into it.
char* LineEntry::Reserve(size_t size, bool keep) {
  if (size <= capacity_) return storage_.get();
  const size_t capacity = std::max(size, 2 * capacity_);
  std::unique_ptr<char[]> grown(new char[capacity]);
  if (keep && capacity_ > 0) std::memcpy(grown.get(), storage_.get(), capacity_);
  storage_.swap(grown);
  capacity_ = capacity;
  return storage_.get();
}

void LineEntry::ReserveForLongestLine() { Reserve(2 * (kLongLine + 1) + kTagCapacity, true); }

// The heap buffers themselves stay where they are, so views exchanged along with them remain
// valid.
void LineEntry::Swap(LineEntry& other) noexcept {
  std::swap(commented, other.commented);
  std::swap(hides_text, other.hides_text);
  std::swap(text, other.text);
  std::swap(code, other.code);
  std::swap(tag, other.tag);
  storage_.swap(other.storage_);
  std::swap(capacity_, other.capacity_);
}

void LineEntry::MoveViews(uintptr_t from, size_t size, const char* to) {
  const uintptr_t own = reinterpret_cast<uintptr_t>(storage_.get());
  const auto move = [&](std::string_view* view) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(view->data());
    // Unsigned subtraction tests both bounds at once: an address below the storage wraps to a huge
    // value and fails like one beyond its end.
    if (at - own < capacity_) return;  // in its own storage
    if (at < from || at - from + view->size() > size) return;
    *view = std::string_view(to + (at - from), view->size());
  };
  move(&text);
  move(&code);
  move(&tag);
}

LineEntry& LineEntry::operator=(const LineEntry& other) {
  if (this == &other) return *this;
  Assign(other.text, other.code, other.tag, other.commented);
  // Assign clears this flag, so it is copied afterwards.
  hides_text = other.hides_text;
  return *this;
}

void LineEntry::Assign(std::string_view line, std::string_view line_code, std::string_view line_tag,
                       bool is_commented) {
  const size_t size = line.size() + line_code.size() + line_tag.size();
  // Into fresh storage when it must grow, so that the parts stay readable.
  std::unique_ptr<char[]> grown;
  char* to = storage_.get();
  if (size > capacity_) {
    grown.reset(new char[size]);
    to = grown.get();
  }
  const auto put = [&to](std::string_view from) {
    if (!from.empty()) std::memmove(to, from.data(), from.size());
    const std::string_view placed(to, from.size());
    to += from.size();
    return placed;
  };
  text = put(line);
  code = put(line_code);
  tag = put(line_tag);
  commented = is_commented;
  hides_text = false;
  if (grown) {
    storage_.swap(grown);
    capacity_ = size;
  }
}

void LineEntry::Keep(std::string_view line) {
  const char* base = storage_.get();
  if (base != nullptr && line.data() >= base && line.data() < base + capacity_) {
    const size_t at = static_cast<size_t>(line.data() - base);
    char* storage = Reserve(at + line.size(), true);
    // The line may overlap its new place at the start, hence memmove.
    std::memmove(storage, storage + at, line.size());
    text = std::string_view(storage, line.size());
  } else {
    char* storage = Reserve(line.size(), false);
    if (!line.empty()) std::memcpy(storage, line.data(), line.size());
    text = std::string_view(storage, line.size());
  }
  commented = false;
  hides_text = false;
  code = {};
  tag = {};
}

void MakeLineEntry(std::string_view line, LineEntry* entry) {
  MakeLineEntry(line, LastAmpersandPair(line), entry);
}

void MakeLineEntryInPlace(std::string_view line, size_t last_pair, LineEntry* entry) {
  // Storage: the text, the code when it differs from the text's start, the tag.
  const size_t size = line.size();
  // A line of 40 bytes has its text at 0, a commented line's code at 40 and its tag at 80.
  const size_t needed = 2 * size + kTagCapacity;
  char* storage = entry->storage_.get();
  if (line.data() != storage || needed > entry->capacity_) {
    if (needed <= entry->capacity_ &&
        (line.data() + size <= storage || line.data() >= storage + entry->capacity_)) {
      std::memcpy(storage, line.data(), size);
    } else {
      entry->Keep(line);
      storage = entry->Reserve(needed, true);
    }
  }
  const std::string_view text(storage, size);
  entry->text = text;
  if (TakeApartUsualEnding(storage, size, last_pair, entry)) return;

  size_t marker = 0;
  bool blanked_pair = false;
  entry->commented = FindCommentMarker(text, &marker);
  char* code = storage;
  if (entry->commented) {
    code = storage + size;
    std::memcpy(code, storage, size);
    code[marker - 1] = ' ';
    if (text[marker - 1] == '&') {
      code[marker] = ' ';
      // The blanked "&&" may have been part of the last pair.
      if (last_pair != std::string_view::npos && last_pair <= marker) {
        last_pair = LastAmpersandPair(std::string_view(code, size));
        blanked_pair = true;
      }
    }
  }
  char* tag = storage + 2 * size;
  size_t position = 0;
  // Where the code's annotation is the line's, what it hides is the same.
  entry->hides_text = false;
  const size_t tag_size =
      FindAnnotationAt(std::string_view(code, size), last_pair, &position, tag, &entry->hides_text);
  // The search ran on the blanked code, whose annotation may not be the line's, so the original
  // text decides.
  if (blanked_pair) entry->hides_text = AnnotationHidesText(text);
  size_t end = size;
  if (tag_size > 0) {
    // Cut at the "&&" and drop at most two blanks right before it.
    end = position - 1;
    // "x = 1;" with three blanks before the "&&" gives end 9, then 7: one blank stays.
    for (int blanks = 0; blanks < 2 && end > 0 && code[end - 1] == ' '; ++blanks) --end;
  }
  entry->code = std::string_view(code, end);
  entry->tag = std::string_view(tag, tag_size);
}

void SplitSourceLine(std::string_view line, std::string* code, bool* commented, LanguageTag* tag) {
  LineEntry entry;
  MakeLineEntry(line, &entry);
  code->assign(entry.code);
  *commented = entry.commented;
  tag->assign(entry.tag);
}

LineGroup::LineGroup() : first_(entries_) {
  // The bound is inclusive because a full group still needs its free entry.
  for (size_t i = 0; i <= kCapacity; ++i) entries_[i].ReserveForLongestLine();
}

LineGroup::LineGroup(const LineGroup& other) : LineGroup() { *this = other; }

LineGroup& LineGroup::operator=(const LineGroup& other) {
  if (this == &other) return *this;
  // first_ and held_ point into their own group's array, so they are set anew here, not copied
  // from the other.
  first_ = entries_;
  for (uint32_t i = 0; i < other.count_; ++i) entries_[i] = other.first_[i];
  count_ = other.count_;
  first_line_ = other.first_line_;
  held_ = nullptr;
  return *this;
}

void LineGroup::Add(const LineEntry& entry, uint64_t line_number) {
  // AppendOther throws before it changes anything, so a full group keeps its entries and a held
  // free entry its place.
  AppendOther(line_number) = entry;
}

void LineGroup::Add(LineEntry&& entry, uint64_t line_number) {
  AppendOther(line_number).Swap(entry);
}

}  // namespace vox
