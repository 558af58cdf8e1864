// VOXapply's one dispatch: a file it is given is applied as a PO file when
// its content is one, else as a translation file.
#pragma once

#include <string_view>

#include "held_bytes_disk.h"
#include "translation_pass.h"

namespace vox {

// Reads the beginning of the file open on `fd` (through `held`, which gives
// those bytes back to a translation file's reader) and applies the file.
// `held` must be the disk that `run` reads through, or lie below it.
void ApplyTranslationOrPoFile(ApplyRun& run, HeldBytesDisk& held, Fd fd, std::string_view name);

// Applies the PO file `text` to every source its entries name, one after
// another in the order of their first entries.
void ApplyPoFile(ApplyRun& run, std::string_view text, std::string_view po_name);

}  // namespace vox
