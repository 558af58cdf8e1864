#include "group_fitness.h"

#include "code_page.h"
#include "group_match.h"
#include "utf8.h"

namespace vox {

GroupFault UnconvertibleLine(const TranslationGroup& group, const TranslationText& text) {
  if (group.unconvertible_line == 0) return {};
  if (group.unconvertible == 0) return {group.unconvertible_line, "bytes that are not UTF-8"};
  return {group.unconvertible_line, CharacterName(group.unconvertible) +
                                        " cannot be written in code page " +
                                        std::string(text.page->name)};
}

GroupFault UnfitToMatch(const TranslationGroup& group, std::string_view section_language,
                        const TranslationText& text) {
  if (group.unconvertible_line != 0) return UnconvertibleLine(group, text);
  if (group.untagged_line != 0 &&
      (group.repeated_line == 0 || group.untagged_line < group.repeated_line))
    return {group.untagged_line, "a group line without a language tag"};
  if (group.repeated_line != 0) return {group.repeated_line, "a second line of one language"};
  // The translated line: the one in the section's language.
  const LineGroup& lines = group.lines;
  const std::string_view language =
      section_language.empty() ? MainLanguage(lines) : section_language;
  const uint32_t main = lines.IndexOfTag(language);
  if (main == lines.count()) {
    // A mistyped tag on the translated line: name it.
    uint32_t first = 0;
    while (first < lines.count() && SameTag(lines.entry(first).tag, kNeutralTag)) ++first;
    if (first == lines.count()) return {group.line_numbers[0], "no translated line"};
    return {group.line_numbers[first], "no line in " + std::string(language) +
                                           ", the section's language (" +
                                           std::string(lines.entry(first).tag) + " is not it)"};
  }
  if (lines.entry(main).hides_text)
    return {group.line_numbers[main], "text in or after the language annotation would be lost"};
  return {};
}

}  // namespace vox
