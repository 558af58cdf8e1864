/*
 * Escapes bytes one by one; the limit counts input bytes, so escapes can make the text up to four
 * times as long, before any "...".
 */
#include "printable.h"

#include <cstdio>

namespace vox::test {

std::string Printable(std::string_view bytes, size_t limit) {
  std::string s;
  for (size_t i = 0; i < bytes.size() && i < limit; ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == '\r') {
      s += "\\r";
    } else if (c == '\n') {
      s += "\\n";
    } else if (c < 0x20 || c >= 0x7f || c == '\\') {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      s += hex;
    } else {
      s += static_cast<char>(c);
    }
  }
  if (bytes.size() > limit) s += "...";
  return s;
}

}  // namespace vox::test
