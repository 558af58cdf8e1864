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

// White space between the parts of a PO line: blank, tab, CR, form feed,
// vertical tab. The reader and the recognition of a PO file both ask here.
inline bool IsPoSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

struct PoReadFailure {
  uint64_t line = 0;  // 0: none
  std::string reason;
  explicit operator bool() const { return line != 0; }
};

// Reads the whole `text` into `entries` (in file order, the header entry
// included), their texts in UTF-8. The file is in the charset that its
// header's Content-Type names: UTF-8 (also when it names none, ASCII or the
// template's CHARSET), or a code page of code_page.h under GNU gettext's
// name for it ("ISO-8859-1", "CP1252"), whose texts are converted and whose
// header then says UTF-8. Another charset is refused at the header. On a
// syntax error `entries` holds what came before the fault, in UTF-8; on a
// fault of the charset, nothing.
PoReadFailure ReadPo(std::string_view text, std::vector<PoEntry>* entries);

// The charset that a header entry's msgstr names in its Content-Type field
// ("charset=NAME"), as it is spelled there; empty when it names none.
std::string PoCharset(std::string_view header);

// The value of the header field `name` (as "Language"; ASCII case aside) in
// a header entry's msgstr, blanks around it cut; empty when it has none.
std::string PoHeaderField(std::string_view header, std::string_view name);

}  // namespace vox
