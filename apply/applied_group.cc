#include "applied_group.h"

#include "text.h"

namespace vox {

std::string_view ActiveLanguage(const LineGroup& source, std::string_view otherwise) {
  if (source.IsEmpty() || source.entry(0).tag.empty() || source.entry(0).commented)
    return otherwise;
  return source.entry(0).tag;
}

bool TagPlainFirstLine(LineGroup& source, std::string_view plain_language) {
  if (source.IsEmpty()) return false;
  LineEntry& first = source.entry(0);
  if (!first.tag.empty() || first.commented || source.FindTag(plain_language)) return false;
  first.tag = plain_language;
  return true;
}

void PutTranslatedLine(LineGroup& source, uint32_t in_language, const LineEntry& translated,
                       std::string* scratch) {
  const std::string_view from = source.entry(TranslatedFrom(source, in_language)).code;
  // Indented as the source line, the translated code is the new code itself:
  // usually both begin with as many blanks and no tab after them.
  std::string_view code = translated.code;
  const size_t own_spaces = LeadingSpaces(code);
  const bool same_spaces = own_spaces == LeadingSpaces(from) &&
                           (own_spaces == code.size() || code[own_spaces] != '\t') &&
                           (own_spaces == from.size() || from[own_spaces] != '\t');
  if (!same_spaces) {
    const size_t own_blanks = LeadingBlanksAndTabs(code);
    const std::string_view blanks = from.substr(0, LeadingBlanksAndTabs(from));
    if (blanks != code.substr(0, own_blanks)) {
      scratch->assign(blanks);
      scratch->append(code.substr(own_blanks));
      code = *scratch;
    }
  }

  uint32_t at = in_language;
  if (at == source.count() && source.entry(0).tag.empty()) at = 0;
  if (at == source.count()) {
    // A new first line: the others move down by their views, not their
    // storage, so that nothing is exchanged but the views.
    source.AddFreeEntry(source.first_line());
    for (uint32_t i = at; i > 0; --i) {
      LineEntry& to = source.entry(i);
      const LineEntry& above = source.entry(i - 1);
      to.text = above.text;
      to.code = above.code;
      to.tag = above.tag;
      to.commented = above.commented;
      to.hides_text = above.hides_text;
    }
    at = 0;
  }
  LineEntry& line = source.entry(at);
  // The text stands for the line as it will be written: it begins as its
  // code. Views, not copies: `scratch` and the translated line outlive the
  // writing of the group.
  line.text = code;
  line.code = code;
  line.tag = translated.tag;
  line.commented = false;
  line.hides_text = false;
}

}  // namespace vox
