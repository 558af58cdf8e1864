// A strict reader of PO files: what GNU msgfmt refuses as a syntax error,
// it refuses too, with the line. Escapes \" \\ \n \t and the other C escapes
// (octal and hexadecimal included), strings continued on the next lines,
// comments; obsolete "#~" entries are checked and then left out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "po_entry.h"

namespace vox {

struct PoReadFailure {
  uint64_t line = 0;  // 0: none
  std::string reason;
  explicit operator bool() const { return line != 0; }
};

// Reads the whole `text` into `entries` (in file order, the header entry
// included). On failure `entries` holds what came before the fault.
PoReadFailure ReadPo(std::string_view text, std::vector<PoEntry>* entries);

// The value of the header field `name` (as "Language"; ASCII case aside) in
// a header entry's msgstr, blanks around it cut; empty when it has none.
std::string PoHeaderField(std::string_view header, std::string_view name);

}  // namespace vox
