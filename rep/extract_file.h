// The extractor's per-file routine: one section of the translation file.
#pragma once

#include "file_list.h"
#include "line_group.h"
#include "program_frame.h"

namespace vox {

// Writes the file header of `node`, the groups of its string lines, the end
// marker when a group was written, and the long-line messages when a line of
// 210 characters or more stopped the scan. `group` is the run's one group.
void ExtractFile(RunContext& ctx, LineGroup& group, const FileNode& node);

}  // namespace vox
