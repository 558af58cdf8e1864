// How a message names a group of the translation file: its header's
// numbers, "[first:count]".
#pragma once

#include <cstdint>
#include <string>

namespace vox {

// Built by appending: g++ 12 at -O3 warns falsely (-Wrestrict) on a literal
// put before a temporary string.
inline std::string GroupNumbers(uint64_t first, uint64_t count) {
  std::string text(1, '[');
  text += std::to_string(first);
  text += ':';
  text += std::to_string(count);
  text += ']';
  return text;
}

}  // namespace vox
