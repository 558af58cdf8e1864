// The listings that VOXrep and VOXclean write, built line by line for the
// expected side of a test.
#pragma once

#include <string>
#include <string_view>

#include "sources.h"

namespace vox::reliability {

// The cleaner's banner for `full_name`.
inline std::string Banner(std::string_view full_name) {
  const std::string stars(full_name.size() + 4, '*');
  return stars + "\r\n* " + std::string(full_name) + " *\r\n" + stars + "\r\n";
}

// One translation-file line: code, separator, tag.
inline std::string GroupLine(std::string_view code, std::string_view tag) {
  return std::string(code) + "  && " + std::string(tag) + "\r\n";
}

// The two messages that end the listing of a file at a line that is too long;
// the extractor's second line has one "!", the cleaner's and switcher's three.
inline std::string TooLongMessages(std::string_view name, unsigned long lines_before,
                                   std::string_view exclamations) {
  return "VOXrep: line too long in file " + std::string(name) + " (" +
         std::to_string(lines_before) + ")\r\nVOXrep: file scanning aborted" +
         std::string(exclamations) + "\r\n";
}

}  // namespace vox::reliability
