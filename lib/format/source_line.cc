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
  const size_t i = s.find_first_not_of(' ');
  if (i == std::string_view::npos) return false;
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

// Index of the first "&" of the last pair of "&" in `s`, or npos: scanning
// back, the first index whose character and the one before it are both "&".
size_t LastAmpersandPair(std::string_view s) {
  size_t n = s.size();
  while (n >= 2) {
    const char* hit = LastAmpersand(s.data(), n);
    if (hit == nullptr) break;
    const size_t i = static_cast<size_t>(hit - s.data());
    if (i == 0) break;
    if (s[i - 1] == '&') return i - 1;
    n = i - 1;  // s[i - 1] is no "&": no pair ends at i or at i - 1
  }
  return std::string_view::npos;
}

}  // namespace

bool MayHaveAnnotation(std::string_view s) {
  return LastAmpersandPair(s) != std::string_view::npos;
}

namespace {

// Where the annotation of `s` stands: the "&&", and the "VOX(" and the ")"
// counted from it.
struct AnnotationPlace {
  size_t amp;
  size_t open;
  size_t close;
};

bool PlaceAnnotation(std::string_view s, AnnotationPlace* place) {
  const size_t amp = LastAmpersandPair(s);
  if (amp == std::string_view::npos) return false;
  // The 20 characters from the "&&", upper-cased: the first "VOX(" and the
  // first ")" in them. The window starts with "&&", so "VOX(" starts at 2 or later.
  const char* w = s.data() + amp;
  const size_t size = std::min<size_t>(kTagCapacity, s.size() - amp);
  size_t open = std::string_view::npos;
  for (size_t i = 2; i + 4 <= size; ++i) {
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

}  // namespace

bool AnnotationHidesText(std::string_view line) {
  AnnotationPlace place;
  if (!PlaceAnnotation(line, &place)) return false;
  const std::string_view between = line.substr(place.amp + 2, place.open - 2);
  const std::string_view after = line.substr(place.amp + place.close + 1);
  return !IsBlankLine(between) || !IsBlankLine(after);
}

bool FindAnnotation(std::string_view s, size_t* position, LanguageTag* tag) {
  *position = 0;
  tag->clear();
  AnnotationPlace place;
  if (!PlaceAnnotation(s, &place)) return false;
  const char* w = s.data() + place.amp;
  const size_t amp = place.amp;
  const size_t open = place.open;
  const size_t close = place.close;
  // At most 13 characters of code fit, so the tag is never cut.
  char text[kTagCapacity] = {'V', 'O', 'X', '('};
  size_t length = 4;
  for (size_t i = open + 4; i < close; ++i) text[length++] = LowCaseCp437(UpCaseCp437(w[i]));
  text[length++] = ')';
  tag->assign(text, length);
  *position = amp + 1;
  return true;
}

void SplitSourceLine(std::string_view line, std::string* code, bool* commented, LanguageTag* tag) {
  code->assign(line.data(), line.size());
  size_t marker = 0;
  *commented = FindCommentMarker(*code, &marker);
  if (*commented) {
    (*code)[marker - 1] = ' ';
    if (line[marker - 1] == '&') (*code)[marker] = ' ';
  }
  size_t position = 0;
  if (!FindAnnotation(*code, &position, tag)) return;
  // Cut at the "&&" and drop at most two blanks right before it.
  size_t end = position - 1;
  for (int blanks = 0; blanks < 2 && end > 0 && (*code)[end - 1] == ' '; ++blanks) --end;
  code->resize(end);
}

}  // namespace vox
