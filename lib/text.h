// Language tags and the small text routines every program shares: code page
// 437 case mapping and blank skipping. Texts are 8-bit bytes.
#pragma once

#include <cstddef>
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

// Keeps the first kTagCapacity characters of `text`.
LanguageTag CutTag(std::string_view text);

char UpCaseCp437(char c);
char LowCaseCp437(char c);
std::string UpCaseCp437(std::string_view s);
std::string LowCaseCp437(std::string_view s);

// 1-based position of the first character that is not a blank (20h), or
// size + 1 when there is none.
size_t SkipSpaces(std::string_view s);

}  // namespace vox
