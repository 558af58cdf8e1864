// Taking a source line apart into code, comment marker and language tag.
// Positions are 1-based, as in the annotation format's description.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "text.h"

namespace vox {

bool IsBlankLine(std::string_view s);
// `s` without its trailing blanks.
std::string_view TrimRight(std::string_view s);
// A leading "*" or "&&" after optional blanks; `position` is set only on true.
bool FindCommentMarker(std::string_view s, size_t* position);
// Index of the first "&" of the last pair of "&" in `s`, or npos: scanning
// back, the first index whose character and the one before it are both "&".
size_t LastAmpersandPair(std::string_view s);
// The same when the index of the last "&" of `s` (npos when it has none) is known.
size_t LastAmpersandPair(std::string_view s, size_t last_ampersand);
// The last "&&" whose 20 characters hold "VOX(" ... ")". On false, position 0 and tag empty.
bool FindAnnotation(std::string_view s, size_t* position, LanguageTag* tag);
// FindAnnotation for a line whose LastAmpersandPair is known: writes the tag
// to `tag` (room for kTagCapacity characters) and returns its length, 0 when
// there is none. When it finds one and `hides_text` is given, sets it to
// AnnotationHidesText(s).
size_t FindAnnotationAt(std::string_view s, size_t last_pair, size_t* position, char* tag,
                        bool* hides_text = nullptr);
// True when the line has an annotation and writing it anew, as the code and
// "  && " and the tag, would drop characters other than blanks: after the
// ")" that closes the tag, or between the "&&" and "VOX(".
bool AnnotationHidesText(std::string_view line);

}  // namespace vox
