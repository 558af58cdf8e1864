#include "fuzz_check.h"

#include <cstdio>
#include <cstdlib>

namespace vox::fuzz {

void CheckFailed(const char* what, const char* file, int line, const std::string& detail) {
  std::fprintf(stderr, "\n*** fuzz check failed: %s\n    at %s:%d\n    %s\n", what, file, line,
               detail.c_str());
  std::fflush(stderr);
  std::abort();
}

std::string Escape(std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(s.size());
  for (const char c : s) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (b >= 0x20 && b < 0x7f) {
      out += c;
    } else {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  return out;
}

}  // namespace vox::fuzz
