// Small annotated sources and translation-file lines that the reliability
// tests build their trees from, with what the programs make of them.
#pragma once

#include <string>
#include <string_view>

namespace vox::reliability {

// A two-language group, us active, around the text `word_us` / `word_de`,
// and the same group after a switch to de: the switcher's worked example
// with other words.
inline std::string GroupUs(std::string_view word_us, std::string_view word_de,
                           std::string_view end = "\r\n") {
  std::string text = "? '";
  text += word_us;
  text += "'  && VOX(us)";
  text += end;
  text += "* ? '";
  text += word_de;
  text += "'  && VOX(de)";
  text += end;
  return text;
}
inline std::string GroupSwitchedToDe(std::string_view word_us, std::string_view word_de,
                                     std::string_view end = "\r\n") {
  std::string text = "   ? '";
  text += word_de;
  text += "'  && VOX(de)";
  text += end;
  text += "*? '";
  text += word_us;
  text += "'  && VOX(us)";
  text += end;
  return text;
}

// "*==>  File  [NAME]  && VOX(de)"
inline std::string FileHeader(std::string_view name, std::string_view tag = "VOX(de)") {
  std::string line = "*==>  File  [";
  line += name;
  line += "]  && ";
  line += tag;
  line += "\r\n";
  return line;
}

// A group header of 78 characters; (0, 0) is the end marker.
inline std::string GroupHeader(unsigned long first, unsigned long count) {
  const std::string numbers = std::to_string(first) + ":" + std::to_string(count);
  const size_t dashes = 73 - (numbers.size() - 1);
  return "[]" + std::string(dashes, '-') + "[" + numbers + "]\r\n";
}

}  // namespace vox::reliability
