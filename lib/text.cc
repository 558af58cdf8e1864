/*
 * Maps bytes through two 256-entry tables built at compile time, so a text keeps its length and a
 * byte without a case partner comes back unchanged.
 */
#include "text.h"

#include <array>

namespace vox {
namespace {

struct CaseTables {
  std::array<char, 256> upper;
  std::array<char, 256> lower;
};

// ASCII letters and the five accented pairs of code page 437 that change case.
constexpr CaseTables MakeCaseTables() {
  CaseTables t{};
  for (int i = 0; i < 256; ++i) {
    t.upper[i] = static_cast<char>(i);
    t.lower[i] = static_cast<char>(i);
  }
  for (int c = 'a'; c <= 'z'; ++c) {
    t.upper[c] = static_cast<char>(c - 'a' + 'A');
    t.lower[c - 'a' + 'A'] = static_cast<char>(c);
  }
  // Lower case stands first in each pair: 0x81 goes up to 0x9A, and 0x9A goes down to 0x81.
  constexpr unsigned char kPairs[][2] = {
      {0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E}, {0x94, 0x99}, {0xA4, 0xA5}};
  for (const auto& pair : kPairs) {
    t.upper[pair[0]] = static_cast<char>(pair[1]);
    t.lower[pair[1]] = static_cast<char>(pair[0]);
  }
  return t;
}

constexpr CaseTables kCase = MakeCaseTables();

}  // namespace

LanguageTag CutTag(std::string_view text) { return LanguageTag(text.substr(0, kTagCapacity)); }

// Where char is signed, 0x81 would index at -127 without the cast.
char UpCaseCp437(char c) { return kCase.upper[static_cast<unsigned char>(c)]; }
char LowCaseCp437(char c) { return kCase.lower[static_cast<unsigned char>(c)]; }

std::string UpCaseCp437(std::string_view s) {
  std::string result(s);
  for (char& c : result) c = UpCaseCp437(c);
  return result;
}

std::string LowCaseCp437(std::string_view s) {
  std::string result(s);
  for (char& c : result) c = LowCaseCp437(c);
  return result;
}

size_t SkipSpaces(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  // For two blanks and an "x" the loop stops at i = 2, giving 3; an empty text gives 1.
  return i + 1;
}

}  // namespace vox
