// What PO files carry of a line group: the text strings of its main line,
// the line in the PO file's main language. The extractor and the applier of
// PO files take them by the same rule.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "line_group.h"

namespace vox {

// A string of a line's code: from its opening quote (" or ') to the next
// quote of the same kind.
struct QuotedString {
  size_t open = 0;   // index of the opening quote
  size_t close = 0;  // index of the closing quote
  char quote = '"';
  std::string_view TextIn(std::string_view code) const {
    return code.substr(open + 1, close - open - 1);
  }
};

// The strings of `code`, left to right; a quote that no second one closes
// opens no string, and the search ends there.
void FindStrings(std::string_view code, std::vector<QuotedString>* strings);

// The index of the group's main line: its first line in `main_tag`, or its
// first line when it has none (as the translation file's main line).
uint32_t MainLineIndex(const LineGroup& group, std::string_view main_tag);

}  // namespace vox
