#include "source_line.h"

#include <algorithm>
#include <cstring>

namespace vox {

bool IsBlankLine(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

std::string_view TrimRight(std::string_view s) {
  // A text of blanks only has no non-blank character to cut after: unchanged.
  const size_t last = s.find_last_not_of(' ');
  return last == std::string_view::npos ? s : s.substr(0, last + 1);
}

bool FindCommentMarker(std::string_view s, size_t* position) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  if (i == s.size()) return false;
  if (s[i] == '*' || (s[i] == '&' && i + 1 < s.size() && s[i + 1] == '&')) {
    *position = i + 1;
    return true;
  }
  return false;
}

namespace {

// The last "&" in s[0, n), or nullptr.
const char* LastAmpersand(const char* s, size_t n) {
#ifdef __GLIBC__
  return n == 0 ? nullptr : static_cast<const char*>(memrchr(s, '&', n));
#else
  while (n > 0)
    if (s[--n] == '&') return s + n;
  return nullptr;
#endif
}

}  // namespace

size_t LastAmpersandPair(std::string_view s) {
  const char* hit = LastAmpersand(s.data(), s.size());
  return LastAmpersandPair(
      s, hit == nullptr ? std::string_view::npos : static_cast<size_t>(hit - s.data()));
}

size_t LastAmpersandPair(std::string_view s, size_t last_ampersand) {
  size_t n = s.size();
  for (size_t i = last_ampersand; i != std::string_view::npos && n >= 2;) {
    if (i == 0) break;
    if (s[i - 1] == '&') return i - 1;
    n = i - 1;  // s[i - 1] is no "&": no pair ends at i or at i - 1
    const char* hit = n < 2 ? nullptr : LastAmpersand(s.data(), n);
    i = hit == nullptr ? std::string_view::npos : static_cast<size_t>(hit - s.data());
  }
  return std::string_view::npos;
}

namespace {

// Where the annotation of `s` stands: the "&&", and the "VOX(" and the ")"
// counted from it.
struct AnnotationPlace {
  size_t amp;
  size_t open;
  size_t close;
};

// `amp` is LastAmpersandPair(s).
bool PlaceAnnotationAt(std::string_view s, size_t amp, AnnotationPlace* place) {
  if (amp == std::string_view::npos) return false;
  // The 20 characters from the "&&", upper-cased: the first "VOX(" and the
  // first ")" in them. The window starts with "&&", so "VOX(" starts at 2 or later.
  const char* w = s.data() + amp;
  const size_t size = std::min<size_t>(kTagCapacity, s.size() - amp);
  size_t open = std::string_view::npos;
  // Most annotations are written "&& VOX(": no other place can come first.
  if (size >= 7 && w[2] == ' ' && UpCaseCp437(w[3]) == 'V' && UpCaseCp437(w[4]) == 'O' &&
      UpCaseCp437(w[5]) == 'X' && w[6] == '(')
    open = 3;
  for (size_t i = 2; open == std::string_view::npos && i + 4 <= size; ++i) {
    if (UpCaseCp437(w[i]) == 'V' && UpCaseCp437(w[i + 1]) == 'O' && UpCaseCp437(w[i + 2]) == 'X' &&
        w[i + 3] == '(') {
      open = i;
      break;
    }
  }
  if (open == std::string_view::npos) return false;
  const void* close_at = std::memchr(w, ')', size);
  if (close_at == nullptr) return false;
  const size_t close = static_cast<size_t>(static_cast<const char*>(close_at) - w);
  if (close < open) return false;
  *place = {amp, open, close};
  return true;
}

bool PlaceAnnotation(std::string_view s, AnnotationPlace* place) {
  return PlaceAnnotationAt(s, LastAmpersandPair(s), place);
}

}  // namespace

namespace {

bool HidesText(std::string_view line, const AnnotationPlace& place) {
  const std::string_view between = line.substr(place.amp + 2, place.open - 2);
  const std::string_view after = line.substr(place.amp + place.close + 1);
  return !IsBlankLine(between) || !IsBlankLine(after);
}

}  // namespace

bool AnnotationHidesText(std::string_view line) {
  AnnotationPlace place;
  if (!PlaceAnnotation(line, &place)) return false;
  return HidesText(line, place);
}

size_t FindAnnotationAt(std::string_view s, size_t last_pair, size_t* position, char* tag,
                        bool* hides_text) {
  *position = 0;
  AnnotationPlace place;
  if (!PlaceAnnotationAt(s, last_pair, &place)) return 0;
  if (hides_text != nullptr) *hides_text = HidesText(s, place);
  const char* w = s.data() + place.amp;
  // At most 13 characters of code fit, so the tag is never cut.
  tag[0] = 'V';
  tag[1] = 'O';
  tag[2] = 'X';
  tag[3] = '(';
  size_t length = 4;
  for (size_t i = place.open + 4; i < place.close; ++i)
    tag[length++] = LowCaseCp437(UpCaseCp437(w[i]));
  tag[length++] = ')';
  *position = place.amp + 1;
  return length;
}

bool FindAnnotation(std::string_view s, size_t* position, LanguageTag* tag) {
  char text[kTagCapacity];
  const size_t length = FindAnnotationAt(s, LastAmpersandPair(s), position, text);
  tag->assign(text, length);
  return length > 0;
}

}  // namespace vox
