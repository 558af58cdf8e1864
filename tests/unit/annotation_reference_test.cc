// Taking lines apart, checked against the annotation rule applied the plain
// way (whole texts, upper-cased windows, searches) on many random lines made
// of the characters that matter to it.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "source_line.h"
#include "text.h"

namespace vox {
namespace {

struct Annotation {
  bool found = false;
  size_t position = 0;
  std::string tag;
  bool operator==(const Annotation&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Annotation& a) {
  return os << a.found << "@" << a.position << ":" << a.tag;
}

Annotation Reference(const std::string& s) {
  Annotation a;
  size_t amp = std::string::npos;
  for (size_t i = s.size(); i-- > 1;) {
    if (s[i] == '&' && s[i - 1] == '&') {
      amp = i - 1;
      break;
    }
  }
  if (amp == std::string::npos) return a;
  const std::string window = UpCaseCp437(s.substr(amp, kTagCapacity));
  const size_t open = window.find("VOX(");
  const size_t close = window.find(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return a;
  a.found = true;
  a.position = amp + 1;
  a.tag = "VOX(" + LowCaseCp437(window.substr(open + 4, close - open - 4)) + ")";
  return a;
}

Annotation Found(const std::string& s) {
  Annotation a;
  LanguageTag tag = "stale";
  size_t position = 99;
  a.found = FindAnnotation(s, &position, &tag);
  a.position = position;
  a.tag = tag;
  return a;
}

TEST(AnnotationReferenceTest, AgreesOnRandomLines) {
  const char alphabet[] = {'&', '&', '&', 'V', 'v', 'O',    'o',    'X',    'x', '(',
                           ')', ' ', '*', 'a', 'D', '\x81', '\x9A', '\xA5', '\0'};
  std::mt19937 random(2024);
  for (int round = 0; round < 200000; ++round) {
    std::string line(random() % 48, ' ');
    for (char& c : line) c = alphabet[random() % sizeof alphabet];
    // Now and then a well-formed annotation somewhere in it.
    if (round % 4 == 0) line.insert(random() % (line.size() + 1), "&& vOx(De)");
    const Annotation expected = Reference(line);
    ASSERT_EQ(Found(line), expected) << line;
    // No "&&" at all: nothing to take apart.
    if (LastAmpersandPair(line) == std::string_view::npos) {
      ASSERT_EQ(line.find("&&"), std::string::npos) << line;
    } else {
      ASSERT_NE(line.find("&&"), std::string::npos) << line;
    }
  }
}

}  // namespace
}  // namespace vox
