// Text made of lines for the tests' sources, listings and expected output.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace vox::test {
namespace lines_internal {

template <typename Range>
std::string Join(const Range& lines, std::string_view end) {
  std::string text;
  for (std::string_view line : lines) {
    text += line;
    text += end;
  }
  return text;
}

}  // namespace lines_internal

// The lines joined, each followed by `end`, the last one too.
inline std::string Lines(std::initializer_list<std::string_view> lines,
                         std::string_view end = "\r\n") {
  return lines_internal::Join(lines, end);
}
inline std::string Lines(const std::vector<std::string>& lines, std::string_view end = "\r\n") {
  return lines_internal::Join(lines, end);
}

}  // namespace vox::test
