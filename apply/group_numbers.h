// How a message names a group of the translation file: its header's
// numbers, "[first:count]".
#pragma once

#include <cstdint>
#include <string>

namespace vox {

inline std::string GroupNumbers(uint64_t first, uint64_t count) {
  return "[" + std::to_string(first) + ":" + std::to_string(count) + "]";
}

}  // namespace vox
