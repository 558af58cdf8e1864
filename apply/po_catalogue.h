// A PO file as VOXapply applies it: its target and main languages from the
// header entry, and its entries by source (msgctxt) and text (msgid).
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "po_entry.h"
#include "reporter.h"
#include "text.h"

namespace vox {

struct PoSourceEntries {
  std::string name;  // the msgctxt: a source's name
  std::unordered_map<std::string, const PoEntry*> by_text;
};

struct PoCatalogue {
  LanguageTag target;  // "VOX(it)" from the header's Language
  LanguageTag main;    // from X-Source-Language; VOX(us) when it has none
  std::vector<PoEntry> entries;
  std::vector<PoSourceEntries> sources;  // in the order of their first entries
};

// Reads `text`, the PO file `po_name`, into `catalogue`. A fault that
// leaves nothing to apply (a syntax error, a header without a language) is
// reported and returns false; an entry that cannot be applied (without
// msgctxt, a plural one) is reported and left out.
bool LoadPoCatalogue(std::string_view text, std::string_view po_name, Reporter& reporter,
                     PoCatalogue* catalogue);

}  // namespace vox
