// Language tags and the small text routines every program shares: code page
// 437 case mapping and blank skipping. Texts are 8-bit bytes.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace vox {

// "VOX(" + language code in lower case + ")"; "VOX()" is language-independent,
// the empty text means no tag. At most kTagCapacity characters.
using LanguageTag = std::string;
inline constexpr size_t kTagCapacity = 20;
inline constexpr std::string_view kDefaultTag = "VOX(us)";
inline constexpr std::string_view kNeutralTag = "VOX()";
// What every writer puts between a line's code and its tag.
inline constexpr std::string_view kSeparator = "  && ";

// Tags are short: compared in line, without a call to the library. One of
// four to eight characters (every tag but the empty one) is two overlapping
// loads of four bytes a side; others from the end, since tags begin with "VOX(".
inline bool SameTag(std::string_view a, std::string_view b) {
  const size_t size = a.size();
  if (size != b.size()) return false;
  if (size >= 4 && size <= 8) {
    uint32_t a_head, a_tail, b_head, b_tail;
    std::memcpy(&a_head, a.data(), 4);
    std::memcpy(&b_head, b.data(), 4);
    std::memcpy(&a_tail, a.data() + size - 4, 4);
    std::memcpy(&b_tail, b.data() + size - 4, 4);
    return ((a_head ^ b_head) | (a_tail ^ b_tail)) == 0;
  }
  for (size_t i = size; i > 0; --i)
    if (a[i - 1] != b[i - 1]) return false;
  return true;
}

// Keeps the first kTagCapacity characters of `text`.
LanguageTag CutTag(std::string_view text);

namespace case_tables {

struct Tables {
  char upper[256];
  char lower[256];
};

// ASCII letters and the five accented pairs of code page 437 that change case.
constexpr Tables Make() {
  Tables t{};
  for (int i = 0; i < 256; ++i) {
    t.upper[i] = static_cast<char>(i);
    t.lower[i] = static_cast<char>(i);
  }
  for (int c = 'a'; c <= 'z'; ++c) {
    t.upper[c] = static_cast<char>(c - 'a' + 'A');
    t.lower[c - 'a' + 'A'] = static_cast<char>(c);
  }
  constexpr unsigned char kPairs[][2] = {
      {0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E}, {0x94, 0x99}, {0xA4, 0xA5}};
  for (const auto& pair : kPairs) {
    t.upper[pair[0]] = static_cast<char>(pair[1]);
    t.lower[pair[1]] = static_cast<char>(pair[0]);
  }
  return t;
}

inline constexpr Tables kTables = Make();

}  // namespace case_tables

// Inline: the annotation reader maps every character it looks at.
inline char UpCaseCp437(char c) {
  return case_tables::kTables.upper[static_cast<unsigned char>(c)];
}
inline char LowCaseCp437(char c) {
  return case_tables::kTables.lower[static_cast<unsigned char>(c)];
}
std::string UpCaseCp437(std::string_view s);
std::string LowCaseCp437(std::string_view s);

// The number of blanks (20h) that `s` begins with: the index of its first
// character that is not a blank, or its size when there is none.
inline size_t LeadingSpaces(std::string_view s) {
  size_t i = 0;
  // Eight at a time: an indented line begins with several.
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t kBlanks = 0x2020'2020'2020'2020u;
    for (; i + 8 <= s.size(); i += 8) {
      uint64_t word;
      std::memcpy(&word, s.data() + i, 8);
      word ^= kBlanks;
      if (word != 0) return i + static_cast<size_t>(std::countr_zero(word)) / 8;
    }
  }
  while (i < s.size() && s[i] == ' ') ++i;
  return i;
}

// A blank or a tab: what indents a line's code and what the comparison of
// codes passes over.
inline bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

// The number of blanks and tabs that `s` begins with: its indentation.
inline size_t LeadingBlanksAndTabs(std::string_view s) {
  // Blanks eight at a time; a tab among them the slow way.
  size_t i = LeadingSpaces(s);
  while (i < s.size() && IsBlankOrTab(s[i])) ++i;
  return i;
}

}  // namespace vox
