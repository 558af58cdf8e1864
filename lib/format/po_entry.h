// One message of a PO file (GNU gettext's catalogue format), as its reader
// gives it and its writer takes it. Texts are UTF-8, escapes undone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vox {

struct PoEntry {
  bool has_context = false;
  std::string context;      // msgctxt
  std::string id;           // msgid; empty for the header entry
  std::string translation;  // msgstr; empty when not translated
  bool fuzzy = false;       // "#, fuzzy": the translation may be out of date
  bool plural = false;      // has msgid_plural and msgstr[n]: `translation` is msgstr[0]
  uint64_t line = 0;        // of the entry's first keyword, counted from 1

  // Written only: "#." lines and "#:" references, one per line.
  std::vector<std::string> comments;
  std::vector<std::string> references;

  bool IsHeader() const { return !has_context && id.empty(); }
};

}  // namespace vox
