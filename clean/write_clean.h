// The cleaner's writer: of a line group, the one line of the language.
#pragma once

#include <string_view>

#include "line_group.h"
#include "line_sink.h"

namespace vox {

// Writes the code of the line of `tag` (else of the first line) and empties
// the group; an empty group writes nothing.
void WriteClean(LineGroup& group, LineSink& out, std::string_view tag);

}  // namespace vox
