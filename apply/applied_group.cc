#include "applied_group.h"

namespace vox {
namespace {

size_t LeadingBlanks(std::string_view code) {
  size_t n = 0;
  while (n < code.size() && (code[n] == ' ' || code[n] == '\t')) ++n;
  return n;
}

}  // namespace

std::string_view ActiveLanguage(const LineGroup& source, std::string_view otherwise) {
  if (source.IsEmpty() || source.entry(0).tag.empty() || source.entry(0).commented)
    return otherwise;
  return source.entry(0).tag;
}

void PutTranslatedLine(LineGroup& source, uint32_t in_language, const LineEntry& translated,
                       std::string* scratch) {
  const std::string_view from = source.entry(TranslatedFrom(source, in_language)).code;
  const std::string_view own = translated.code.substr(LeadingBlanks(translated.code));
  scratch->assign(from.substr(0, LeadingBlanks(from)));
  scratch->append(own);

  uint32_t at = in_language;
  if (at == source.count() && source.entry(0).tag.empty()) at = 0;
  if (at == source.count()) {
    // A new first line: appended, then moved to the front.
    source.AddFreeEntry(source.first_line());
    for (uint32_t i = at; i > 0; --i) source.entry(i).Swap(source.entry(i - 1));
    at = 0;
  }
  LineEntry& line = source.entry(at);
  // The text stands for the line as it will be written: it begins as its
  // code. Views, not copies: `scratch` and the translated line outlive the
  // writing of the group.
  line.text = *scratch;
  line.code = *scratch;
  line.tag = translated.tag;
  line.commented = false;
  line.hides_text = false;
}

}  // namespace vox
