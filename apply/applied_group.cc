#include "applied_group.h"

#include "group_match.h"

namespace vox {

uint32_t TranslatedFrom(const LineGroup& source, std::string_view section_language) {
  const uint32_t at = source.IndexOfTag(section_language);
  return at < source.count() ? at : 0;
}

std::string_view ActiveLanguage(const LineGroup& source, std::string_view otherwise) {
  if (source.IsEmpty() || source.entry(0).tag.empty() || source.entry(0).commented)
    return otherwise;
  return source.entry(0).tag;
}

void PutTranslatedLine(LineGroup& source, const LineEntry& translated,
                       std::string_view section_language, std::string* scratch) {
  const uint32_t from = TranslatedFrom(source, section_language);
  const std::string_view from_code = source.entry(from).code;
  // The leading blanks and tabs of the line it was translated from.
  size_t lead_size = 0;
  while (lead_size < from_code.size() &&
         (from_code[lead_size] == ' ' || from_code[lead_size] == '\t'))
    ++lead_size;
  std::string_view own = translated.code;
  while (!own.empty() && (own.front() == ' ' || own.front() == '\t')) own.remove_prefix(1);
  scratch->assign(from_code.substr(0, lead_size));
  scratch->append(own);

  uint32_t at = source.IndexOfTag(section_language);
  if (at == source.count() && source.entry(0).tag.empty()) at = 0;
  if (at == source.count()) {
    // A new first line: appended, then moved to the front.
    source.Add(LineEntry(), source.first_line());
    for (uint32_t i = at; i > 0; --i) source.entry(i).Swap(source.entry(i - 1));
    at = 0;
  }
  LineEntry& line = source.entry(at);
  // The text stands for the line as it will be written: it begins as its code.
  line.Assign(*scratch, *scratch, translated.tag, false);
  line.hides_text = false;
}

}  // namespace vox
