// The case rule of names on disk: ASCII letters folded, every other byte as
// it is.
#pragma once

#include <cstddef>
#include <string_view>

namespace vox {

// An ASCII capital letter as its small letter, every other byte as it is.
inline char FoldAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
// ASCII letters folded, other bytes compared as they are.
inline bool EqualFoldingAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

}  // namespace vox
