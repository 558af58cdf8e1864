// Lines of a translation file as the extractor writes them, without line
// ends, for the tests' expected output and hand-made translation files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vox::test {

// "*==>  File  [NAME]  && TAG".
inline std::string FileHeader(std::string_view name, std::string_view tag = "VOX(de)") {
  return "*==>  File  [" + std::string(name) + "]  && " + std::string(tag);
}

// A group header of 78 characters; (0, 0) is the end marker.
inline std::string GroupHeader(uint64_t first, uint64_t count) {
  const std::string numbers = std::to_string(first) + ":" + std::to_string(count);
  return "[]" + std::string(73 - (numbers.size() - 1), '-') + "[" + numbers + "]";
}

}  // namespace vox::test
