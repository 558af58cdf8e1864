/*
 * Finds the quoted strings in a line's code and chooses a group's main line, keeping no state
 * between calls.
 */
#include "po_strings.h"

namespace vox {

void FindStrings(std::string_view code, std::vector<QuotedString>* strings) {
  strings->clear();
  size_t at = 0;
  for (;;) {
    const size_t open = code.find_first_of("\"'", at);
    if (open == std::string_view::npos) return;
    // In "it's" the apostrophe is text: only the opening quote's own kind closes.
    const size_t close = code.find(code[open], open + 1);
    if (close == std::string_view::npos) return;
    strings->push_back({open, close, code[open]});
    at = close + 1;
  }
}

uint32_t MainLineIndex(const LineGroup& group, std::string_view main_tag) {
  const uint32_t main = group.IndexOfTag(main_tag);
  return main < group.count() ? main : 0;
}

}  // namespace vox
