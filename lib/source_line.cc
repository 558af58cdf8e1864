#include "source_line.h"

#include <algorithm>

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

bool FindAnnotation(std::string_view s, size_t* position, LanguageTag* tag) {
  *position = 0;
  tag->clear();
  // The last pair of "&": scanning back, the first index whose character and
  // the one before it are both "&".
  size_t amp = std::string_view::npos;
  for (size_t i = s.size(); i-- > 1;) {
    if (s[i] == '&' && s[i - 1] == '&') {
      amp = i - 1;
      break;
    }
  }
  if (amp == std::string_view::npos) return false;
  char window[20];
  const size_t size = std::min<size_t>(20, s.size() - amp);
  for (size_t i = 0; i < size; ++i) window[i] = UpCaseCp437(s[amp + i]);
  const std::string_view w(window, size);
  const size_t open = w.find("VOX(");
  const size_t close = w.find(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open)
    return false;
  tag->assign("VOX(");
  for (size_t i = open + 4; i < close; ++i) tag->push_back(LowCaseCp437(w[i]));
  tag->push_back(')');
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
