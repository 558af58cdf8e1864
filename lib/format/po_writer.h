// The writer of PO files: entries in the form GNU gettext's tools write and
// read back.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "po_entry.h"

namespace vox {

// `text` (UTF-8) between double quotes, with \" \\ \n \t \r and octal
// escapes for the other control characters.
std::string PoQuoted(std::string_view text);

// The entry's comments, references, flags, msgctxt, msgid and msgstr, and
// the empty line that ends it.
void AppendPoEntry(const PoEntry& entry, std::string* out);

// The header entry: msgid "" and a msgstr of "Name: value\n" lines.
void AppendPoHeader(const std::vector<std::pair<std::string, std::string>>& fields,
                    std::string* out);

}  // namespace vox
