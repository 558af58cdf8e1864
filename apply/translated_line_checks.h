// Checks of a translated line before it goes into a source, as a message
// catalogue's checker checks its translations: its strings must end where
// they begin, and its code outside the strings is expected to be the code of
// the line it was translated from.
#pragma once

#include <string_view>

namespace vox {

struct TranslatedLineCheck {
  // A string ("..." or '...') of the translated line is not closed on it,
  // while every string of the original line is (a line with a string in
  // brackets, say, may hold a lone quote either way).
  bool leaves_string_open = false;
  // The code outside the strings differs, blanks and tabs and the case of
  // ASCII letters aside (the strings themselves are not compared).
  bool code_differs = false;
};

TranslatedLineCheck CheckTranslatedLineApart(std::string_view translated,
                                             std::string_view original);

// Checks `translated` against `original`, the line it was translated from.
// Inline: a line not translated at all, the same as the original, passes
// without a call.
inline TranslatedLineCheck CheckTranslatedLine(std::string_view translated,
                                               std::string_view original) {
  if (translated == original) return {};
  return CheckTranslatedLineApart(translated, original);
}

}  // namespace vox
