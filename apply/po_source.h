// One source rewritten by the entries of a PO file that name it: a
// streaming pass, group by group. A group whose main line holds only texts
// the file translates (not fuzzy) gets its line in the target language,
// which is the main line with each text replaced, and is written as
// WriteActive writes a group; every other line goes out as it was.
#pragma once

#include <string_view>

#include "po_catalogue.h"
#include "translation_pass.h"

namespace vox {

// `source.name` is resolved as a file header's name; `po_name` is the PO
// file's name for messages.
void ApplyPoToSource(ApplyRun& run, const PoCatalogue& catalogue, const PoSourceEntries& source,
                     std::string_view po_name);

}  // namespace vox
