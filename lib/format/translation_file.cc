#include "translation_file.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "group_header.h"
#include "line_sink.h"
#include "source_line.h"
#include "utf8.h"

namespace vox {
namespace {

constexpr std::string_view kFileHeaderStart = "*==>  File  [";

bool At(std::string_view line, size_t i, char c) { return i < line.size() && line[i] == c; }

// Reads the run of decimal digits at `*i` (possibly empty, which is 0) and
// moves `*i` past it. A value beyond kMaxHeaderNumber reads as kNumberTooLarge.
uint64_t ReadNumberSlowly(std::string_view line, size_t* i) {
  uint64_t value = 0;
  bool too_large = false;
  for (; *i < line.size() && line[*i] >= '0' && line[*i] <= '9'; ++*i) {
    if (too_large) continue;
    value = value * 10 + static_cast<uint64_t>(line[*i] - '0');
    if (value > kMaxHeaderNumber) too_large = true;
  }
  return too_large ? kNumberTooLarge : value;
}

// The same, in line: ten digits cannot overflow, so only a longer run
// (leading zeros, or a number far too large) is read again the careful way.
VOX_ALWAYS_INLINE uint64_t ReadNumber(std::string_view line, size_t* i) {
  const size_t start = *i;
  size_t k = start;
  uint64_t value = 0;
  for (unsigned digit;
       k < line.size() && (digit = static_cast<unsigned char>(line[k]) - unsigned{'0'}) <= 9; ++k)
    value = value * 10 + digit;
  if (k - start > 10) return ReadNumberSlowly(line, i);
  *i = k;
  return value > kMaxHeaderNumber ? kNumberTooLarge : value;
}

// LastAmpersandPair of a group line, which usually ends in "&& VOX(cc)":
// when its tenth and ninth characters from the end are "&&" and its last
// eight hold no "&", that "&&" is its last pair without a search.
size_t LastPairOfGroupLine(std::string_view line) {
  const size_t size = line.size();
  if (size >= 10 && line[size - 10] == '&' && line[size - 9] == '&') {
    constexpr uint64_t kOnes = 0x0101'0101'0101'0101u;
    constexpr uint64_t kHighs = 0x8080'8080'8080'8080u;
    uint64_t tail;
    std::memcpy(&tail, line.data() + size - 8, 8);
    // A byte of `tail` that is "&" is a zero byte here.
    const uint64_t x = tail ^ (kOnes * '&');
    if (((x - kOnes) & ~x & kHighs) == 0) return size - 10;
  }
  return LastAmpersandPair(line);
}

// Whether the line ends in the usual "&& VOX(cc)", its code two small
// letters: its last "&&" is then the one ten characters from its end, and
// its tag "VOX(cc)" as it stands, in its normal form. One load for the
// eight characters after the "&&".
VOX_ALWAYS_INLINE bool HasUsualEnding(std::string_view line) {
  const size_t size = line.size();
  if (size < 10) return false;
  const char* const e = line.data() + size;
  const auto small = [](char c) { return static_cast<unsigned char>(c - 'a') < 26; };
  if (e[-10] != '&' || e[-9] != '&' || !small(e[-3]) || !small(e[-2])) return false;
  return IsUsualAnnotationTail(e - 8);
}

// The eight bytes before a tag of seven characters, and the tag, as one
// number: equal for equal tags.
VOX_ALWAYS_INLINE uint64_t TagKey(const char* blank_and_tag) {
  uint64_t key;
  std::memcpy(&key, blank_and_tag, 8);
  return key;
}

// Whether `line` holds a byte of C0h or above, as every UTF-8 sequence of
// two bytes or more begins with: a line without one holds no UTF-8. Bit 6
// of each byte is shifted onto its bit 7, so that both are set in one.
bool HasUtf8LeadByte(std::string_view line) {
  const char* const p = line.data();
  const size_t size = line.size();
  size_t i = 0;
#if defined(__SSE2__)
  if (size >= 16) {
    // The bytes of sixteen at `at` that have both bits set, at bit 7.
    const auto leads = [p](size_t at) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
      return _mm_and_si128(bytes, _mm_slli_epi16(bytes, 1));
    };
    const auto any = [](__m128i bits) { return _mm_movemask_epi8(bits) != 0; };
    // A line of up to 64 bytes, as most are, in two or four loads that
    // overlap, without a loop.
    if (size <= 32) return any(_mm_or_si128(leads(0), leads(size - 16)));
    if (size <= 64) {
      return any(_mm_or_si128(_mm_or_si128(leads(0), leads(16)),
                              _mm_or_si128(leads(size - 32), leads(size - 16))));
    }
    for (; i + 16 <= size; i += 16)
      if (any(leads(i))) return true;
    // The last sixteen bytes, some of them looked at already.
    return i < size && any(leads(size - 16));
  }
#endif
  constexpr uint64_t kHighs = 0x8080'8080'8080'8080u;
  for (; i + 8 <= size; i += 8) {
    uint64_t word;
    std::memcpy(&word, p + i, 8);
    if ((word & (word << 1) & kHighs) != 0) return true;
  }
  for (; i < size; ++i)
    if (static_cast<unsigned char>(p[i]) >= 0xC0) return true;
  return false;
}

bool IsLetterIgnoringCase(char c, char upper) { return c == upper || c == upper + ('a' - 'A'); }

// The annotation after the closing "]" of a file header, as a group line's
// is read; empty when there is none.
LanguageTag HeaderTag(std::string_view header) {
  const size_t open = header.find('[');
  const size_t close = open == std::string_view::npos ? open : header.find(']', open);
  if (close == std::string_view::npos) return {};
  std::string code;
  bool commented = false;
  LanguageTag tag;
  // From the "]" on: an "&&" that begins a line would be a comment marker.
  SplitSourceLine(header.substr(close), &code, &commented, &tag);
  return tag;
}

}  // namespace

void WriteFileHeader(LineSink& out, std::string_view file_name, std::string_view tag) {
  out.Write(kFileHeaderStart);
  out.WriteBytes(file_name);
  out.Write(']');
  out.Write(kSeparator);
  out.Write(tag);
  out.EndLine();
}

void WriteGroupHeader(LineSink& out, uint64_t first, uint64_t count) {
  GroupHeaderWriter().Write(out, first, count);
}

bool ParseFileHeader(std::string_view line, std::string* file_name) {
  file_name->clear();
  size_t i = LeadingSpaces(line);
  if (!At(line, i, '*')) return false;
  ++i;
  while (At(line, i, '=')) ++i;
  if (!At(line, i, '>')) return false;
  ++i;
  while (At(line, i, ' ')) ++i;
  static constexpr char kKeyword[] = {'F', 'I', 'L', 'E'};
  for (char letter : kKeyword) {
    if (i >= line.size() || !IsLetterIgnoringCase(line[i], letter)) return false;
    ++i;
  }
  while (At(line, i, ' ')) ++i;
  if (!At(line, i, '[')) return false;
  ++i;
  const std::string_view rest = line.substr(i);
  file_name->assign(rest.substr(0, rest.find(']')));
  return true;
}

bool StartsTranslationFile(std::string_view line, bool first_of_file) {
  if (first_of_file && line.starts_with(kByteOrderMark)) line.remove_prefix(kByteOrderMark.size());
  std::string name;
  return ParseFileHeader(line, &name);
}

namespace {

// ParseGroupHeader, in line in the reader's loop.
VOX_ALWAYS_INLINE bool ReadGroupHeader(std::string_view line, uint64_t* first, uint64_t* count) {
  size_t i = LeadingSpaces(line);
  if (!At(line, i, '[') || !At(line, i + 1, ']')) return false;
  i += 2;
  // The dashes sixteen or eight at a time: a header holds some seventy.
#if defined(__SSE2__)
  const size_t dashes_from = i;
  const __m128i dash = _mm_set1_epi8('-');
  const auto others_at = [&](size_t at) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + at));
    return ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, dash))) & 0xFFFFu;
  };
  for (;;) {
    if (i + 16 > line.size()) {
      // The last sixteen bytes at once, when all of them before `i` are
      // dashes already seen.
      if (i < line.size() && line.size() >= dashes_from + 16) {
        const size_t at = line.size() - 16;
        const unsigned others = others_at(at);
        i = others != 0 ? at + static_cast<size_t>(__builtin_ctz(others)) : line.size();
      }
      break;
    }
    const unsigned others = others_at(i);
    if (others != 0) {
      i += static_cast<size_t>(__builtin_ctz(others));
      break;
    }
    i += 16;
  }
#else
  uint64_t dashes;
  std::memset(&dashes, '-', sizeof dashes);
  for (uint64_t word; i + 8 <= line.size(); i += 8) {
    std::memcpy(&word, line.data() + i, 8);
    if (word != dashes) break;
  }
#endif
  while (At(line, i, '-')) ++i;
  if (!At(line, i, '[')) return false;
  ++i;
  const uint64_t f = ReadNumber(line, &i);
  if (!At(line, i, ':')) return false;
  ++i;
  const uint64_t c = ReadNumber(line, &i);
  if (!At(line, i, ']')) return false;
  *first = f;
  *count = c;
  return true;
}

// The value of the `n` digits (1 to 8) that end just before `end`, the
// eight bytes before `end` being readable: the bytes before the digits are
// masked off, and the eight are combined in three steps of pairs.
VOX_ALWAYS_INLINE uint64_t EightDigitsBefore(const char* end, size_t n) {
  uint64_t word;
  std::memcpy(&word, end - 8, 8);
  word &= ~uint64_t{0} << (8 * (8 - n));  // the digits stand in the high bytes
  word &= 0x0F0F'0F0F'0F0F'0F0Fu;
  word = (word * 10 + (word >> 8)) & 0x00FF'00FF'00FF'00FFu;
  word = (word * 100 + (word >> 16)) & 0x0000'FFFF'0000'FFFFu;
  return (word * 10000 + (word >> 32)) & 0xFFFF'FFFFu;
}

// ReadGroupHeader for a header as the writer writes it: 78 characters, "[]",
// dashes, and "[first:count]" of at most eight digits each at its end,
// checked in a few loads. False for any other line, which ReadGroupHeader
// then reads as it does every line.
VOX_ALWAYS_INLINE bool ReadFixedGroupHeader(std::string_view line, uint64_t* first,
                                            uint64_t* count) {
#if defined(__SSE2__)
  if constexpr (std::endian::native != std::endian::little) return false;
  // The last sixteen characters hold the numbers, the dashes before.
  constexpr size_t kTailAt = kGroupHeaderWidth - 16;
  const char* const s = line.data();
  if (line.size() != kGroupHeaderWidth || s[0] != '[' || s[1] != ']') return false;
  const auto load = [s](size_t at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at));
  };
  const __m128i dash = _mm_set1_epi8('-');
  // The dashes from 2 to kTailAt, in four loads that overlap.
  const __m128i dashes = _mm_and_si128(
      _mm_and_si128(_mm_cmpeq_epi8(load(2), dash), _mm_cmpeq_epi8(load(18), dash)),
      _mm_and_si128(_mm_cmpeq_epi8(load(34), dash), _mm_cmpeq_epi8(load(kTailAt - 16), dash)));
  if (_mm_movemask_epi8(dashes) != 0xFFFF) return false;
  const __m128i tail = load(kTailAt);
  const auto bits = [](__m128i same) { return static_cast<unsigned>(_mm_movemask_epi8(same)); };
  const unsigned not_dashes = ~bits(_mm_cmpeq_epi8(tail, dash)) & 0xFFFFu;
  const unsigned colons = bits(_mm_cmpeq_epi8(tail, _mm_set1_epi8(':')));
  // Digits: the bytes that lie within 9 above "0".
  const __m128i above_zero = _mm_sub_epi8(tail, _mm_set1_epi8('0'));
  const unsigned digits =
      bits(_mm_cmpeq_epi8(_mm_min_epu8(above_zero, _mm_set1_epi8(9)), above_zero));
  if (not_dashes == 0) return false;
  const unsigned open = static_cast<unsigned>(__builtin_ctz(not_dashes));
  const unsigned after_open = colons >> (open + 1);
  if (s[kTailAt + open] != '[' || after_open == 0 || s[kGroupHeaderWidth - 1] != ']') return false;
  const unsigned colon = open + 1 + static_cast<unsigned>(__builtin_ctz(after_open));
  // Every byte between the "[" and the closing "]" is a digit, but the colon.
  const unsigned wanted = (0x7FFFu & (0xFFFFu << (open + 1))) & ~(1u << colon);
  const size_t first_digits = colon - open - 1;
  const size_t count_digits = 14 - colon;
  if ((digits & wanted) != wanted || first_digits - 1 >= 8 || count_digits - 1 >= 8) return false;
  *first = EightDigitsBefore(s + kTailAt + colon, first_digits);
  *count = EightDigitsBefore(s + kGroupHeaderWidth - 1, count_digits);
  return true;
#else
  (void)line;
  (void)first;
  (void)count;
  return false;
#endif
}

}  // namespace

bool ParseGroupHeader(std::string_view line, uint64_t* first, uint64_t* count) {
  return ReadFixedGroupHeader(line, first, count) || ReadGroupHeader(line, first, count);
}

std::string_view RejectionText(RejectedHeader::Reason reason) {
  switch (reason) {
    case RejectedHeader::Reason::kNotAfterPrevious:
      return "its first line is not after the group before it";
    case RejectedHeader::Reason::kBadCount:
      return "its line count is not 1 to 100";
    case RejectedHeader::Reason::kTooLarge:
      return "a number is too large";
  }
  return "";
}

TranslationReader::TranslationReader(LineSource& lines, TranslationStart start,
                                     const TranslationText* text)
    : lines_(lines), start_(start), at_file_start_(start.offset == 0), text_(text) {
  line_number_ = start.line_number - 1;
}

uint64_t TranslationReader::OffsetOfLine(size_t size) {
  // In a file with CR line ends the byte after each CR belongs to the line end.
  const uint64_t end_size = LineEndText(lines_.line_end()).size();
  return start_.offset + (line_bytes_ - size) + (line_number_ - start_.line_number) * end_size;
}

void TranslationReader::StartSection() {
  file_name_.swap(pending_name_);
  section_tag_.swap(pending_tag_);
  // The key of a usual tag never begins with a zero byte.
  section_key_ = 0;
  if (section_tag_.size() == 7) {
    char blank_and_tag[8] = {' '};
    std::memcpy(blank_and_tag + 1, section_tag_.data(), 7);
    section_key_ = TagKey(blank_and_tag);
  }
  section_start_ = pending_start_;
  state_ = State::kInSection;
  last_accepted_end_ = 0;
}

void TranslationReader::StartGroup(uint64_t first, uint64_t count, uint64_t header_line) {
  group_.lines.Clear();
  group_.first = first;
  group_.count = count;
  group_.header_line = header_line;
  group_.untagged_line = 0;
  group_.repeated_line = 0;
  group_.unconvertible_line = 0;
  group_.unconvertible = 0;
  group_bytes_used_ = 0;
  usual_keys_ = 0;
  last_accepted_end_ = first + count - 1;
  state_ = State::kCollecting;
}

bool TranslationReader::Judge(uint64_t first, uint64_t count, uint64_t header_line) {
  // Every accepted group starts beyond the last line of the one before it, so
  // no source line is claimed twice.
  using Reason = RejectedHeader::Reason;
  if (first > kMaxHeaderNumber || count > kMaxHeaderNumber) {
    rejected_ = {header_line, first, count, Reason::kTooLarge};
  } else if (count < 1 || count > LineGroup::kCapacity) {
    rejected_ = {header_line, first, count, Reason::kBadCount};
  } else if (first <= last_accepted_end_) {
    rejected_ = {header_line, first, count, Reason::kNotAfterPrevious};
  } else {
    return true;
  }
  return false;
}

bool TranslationReader::TooLong(std::string_view line) const {
  if (text_ == nullptr || text_->utf8 == nullptr) return true;
  // In UTF-8, by its characters: the bytes that begin one.
  size_t characters = 0;
  for (char c : line) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return characters >= kLongLine;
}

// Inline: most group lines are taken apart here.
VOX_ALWAYS_INLINE bool TranslationReader::TakeUsualGroupLine(std::string_view line, size_t lead,
                                                             LineEntry* entry, uint64_t* key) {
  // The usual line (HasUsualEnding) begins with neither a comment marker
  // nor an "&&" that might be the annotation's own.
  const size_t size = line.size();
  const char* const s = line.data();
  if (!HasUsualEnding(line) || s[lead] == '*' || s[lead] == '&' ||
      size > kGroupBytes - group_bytes_used_)
    return false;
  // A copy in the group's bytes, which stay until the next group begins,
  // viewed by the entry: the code up to the "&&" less at most two blanks
  // before it, the tag as it stands.
  if (!group_bytes_) group_bytes_.reset(new char[kGroupBytes]);
  char* const copy = group_bytes_.get() + group_bytes_used_;
  CopyLineBytes(copy, s, size);
  group_bytes_used_ += size;
  const size_t last_pair = size - 10;
  size_t end = last_pair;
  if (end > 0 && copy[end - 1] == ' ') --end;
  if (end > 0 && copy[end - 1] == ' ') --end;
  entry->text = std::string_view(copy, size);
  entry->code = std::string_view(copy, end);
  entry->tag = std::string_view(copy + last_pair + 3, 7);
  entry->commented = false;
  entry->hides_text = false;
  *key = TagKey(copy + size - 8);
  return true;
}

// Inline: every group line is added here.
VOX_ALWAYS_INLINE void TranslationReader::AddGroupLine(std::string_view line, size_t lead,
                                                       const Utf8Decoder* utf8, bool not_utf8) {
  if (utf8 != nullptr) {
    const Utf8Decoder::Result result = utf8->Convert(line, &converted_);
    if (result.converted) {
      line = converted_;
    } else if (group_.unconvertible_line == 0) {
      // The group cannot be applied; its lines are still taken apart as they are.
      group_.unconvertible_line = line_number_;
      group_.unconvertible = result.refused;
    }
  }
  // Taken apart where it joins the group.
  LineEntry& entry = group_.lines.free_entry();
  const uint32_t index = group_.lines.count();
  uint64_t key;
  if (TakeUsualGroupLine(line, lead, &entry, &key)) [[likely]] {
    if (not_utf8 && utf8_line_read_as_bytes_ == 0 && key == section_key_ && HasUtf8LeadByte(line) &&
        HoldsUtf8Sequence(line))
      utf8_line_read_as_bytes_ = line_number_;
    // While every line of the group is usual, its tags are compared by
    // their keys.
    if (usual_keys_ == index) {
      if (group_.repeated_line == 0) {
        for (uint32_t i = 0; i < index; ++i) {
          if (usual_tag_keys_[i] == key) {
            group_.repeated_line = line_number_;
            break;
          }
        }
      }
      if (index < LineGroup::kCapacity) usual_tag_keys_[usual_keys_++] = key;
    } else if (group_.repeated_line == 0 && group_.lines.FindTag(entry.tag)) {
      group_.repeated_line = line_number_;
    }
  } else {
    MakeLineEntry(line, LastPairOfGroupLine(line), &entry);
    if (not_utf8 && utf8_line_read_as_bytes_ == 0 && SameTag(entry.tag, section_tag_) &&
        HasUtf8LeadByte(line) && HoldsUtf8Sequence(line))
      utf8_line_read_as_bytes_ = line_number_;
    const std::string_view tag = entry.tag;
    if (tag.empty()) {
      if (group_.untagged_line == 0) group_.untagged_line = line_number_;
    } else if (!SameTag(tag, kNeutralTag) && group_.repeated_line == 0 &&
               group_.lines.FindTag(tag)) {
      group_.repeated_line = line_number_;
    }
  }
  if (index < LineGroup::kCapacity) group_.line_numbers[index] = line_number_;
  group_.lines.AddFreeEntry(group_.first);
}

TranslationReader::Item TranslationReader::Next() {
  const EndedBy ended_by = ended_by_;
  ended_by_ = EndedBy::kNothing;
  switch (ended_by) {
    case EndedBy::kNothing:
      break;
    case EndedBy::kGroupHeader:
      StartGroup(pending_first_, pending_count_, pending_header_line_);
      break;
    case EndedBy::kFileHeader:
      StartSection();
      return Item::kFileHeader;
    case EndedBy::kRejectedHeader:
      return Item::kRejectedHeader;
  }
  if (state_ == State::kEnded) return Item::kEnd;

  const Utf8Decoder* const utf8 = text_ != nullptr ? text_->utf8 : nullptr;
  const bool not_utf8 = text_ != nullptr && text_->not_utf8;
  for (;;) {
    std::string_view line;
    ReadResult read = lines_.NextLine(&line);
    if (read == ReadResult::kLine && line.size() >= kLongLine && TooLong(line))
      read = ReadResult::kTooLong;
    if (read != ReadResult::kLine) {
      if (read == ReadResult::kTooLong) too_long_line_ = line_number_ + 1;
      const bool ended_group = state_ == State::kCollecting;
      state_ = State::kEnded;
      return ended_group ? Item::kGroup : Item::kEnd;
    }
    ++line_number_;
    line_bytes_ += line.size();
    const size_t size_read = line.size();
    if (at_file_start_) [[unlikely]] {
      at_file_start_ = false;
      if (line.starts_with(kByteOrderMark)) {
        line.remove_prefix(kByteOrderMark.size());
        skipped_byte_order_mark_ = true;
      }
    }

    // Only a line whose first character that is not a blank is "*" can be a
    // file header, only one with "[" a group header.
    const size_t lead = LeadingSpaces(line);
    const char first_char = lead < line.size() ? line[lead] : ' ';
    if (first_char == '*' && ParseFileHeader(line, &pending_name_)) {
      saw_file_header_ = true;
      saw_content_ = true;
      pending_start_ = {OffsetOfLine(size_read), line_number_};
      pending_tag_ = HeaderTag(line);
      if (state_ == State::kCollecting) {
        state_ = State::kInSection;
        ended_by_ = EndedBy::kFileHeader;
        return Item::kGroup;
      }
      StartSection();
      return Item::kFileHeader;
    }
    if (lead == line.size()) continue;  // a blank line
    saw_content_ = true;
    if (state_ == State::kIgnoring) continue;

    uint64_t first = 0;
    uint64_t count = 0;
    if (first_char == '[' &&
        (ReadFixedGroupHeader(line, &first, &count) || ReadGroupHeader(line, &first, &count))) {
      const bool ended_group = state_ == State::kCollecting;
      state_ = State::kInSection;
      if (!Judge(first, count, line_number_)) {
        state_ = State::kIgnoring;
        // The end marker closes a section; it is no mistake.
        const bool end_marker = first == 0 && count == 0;
        if (!end_marker) {
          if (ended_group) {
            ended_by_ = EndedBy::kRejectedHeader;
            return Item::kGroup;
          }
          return Item::kRejectedHeader;
        }
      } else if (ended_group) {
        ended_by_ = EndedBy::kGroupHeader;
        pending_first_ = first;
        pending_count_ = count;
        pending_header_line_ = line_number_;
      } else {
        StartGroup(first, count, line_number_);
      }
      if (ended_group) return Item::kGroup;
      continue;
    }

    // Lines before the first accepted group header of a section belong to no group.
    if (state_ != State::kCollecting) continue;
    AddGroupLine(line, lead, utf8, not_utf8);
  }
}

void TranslationReader::SkipSection() {
  if (state_ != State::kEnded) state_ = State::kIgnoring;
  // A file header that ended the group still begins the next section.
  if (ended_by_ != EndedBy::kFileHeader) ended_by_ = EndedBy::kNothing;
  group_.lines.Clear();
  group_bytes_used_ = 0;
}

}  // namespace vox
