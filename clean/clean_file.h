// Lists one file of the run under its banner.
#pragma once

#include "file_list.h"
#include "line_group.h"
#include "program_frame.h"

namespace vox {

// Writes the banner and the file's lines in the run's language on the output
// channel. A file that cannot be opened or read is reported and gets no
// banner; a read error later on is reported after what was listed. `group` is
// the run's one line group.
void CleanFile(RunContext& ctx, const FileNode& node, LineGroup& group);

}  // namespace vox
