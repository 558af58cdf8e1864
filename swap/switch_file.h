// VOXswap's per-file routine: one source rewritten in place with the chosen
// language active, its previous content kept as the backup.
#pragma once

#include "file_list.h"
#include "line_switcher.h"
#include "new_language_note.h"
#include "program_frame.h"

namespace vox {

// Leaves the source exactly as it was when it is a backup, when a line is too
// long (two console lines, exit code 1), when its bytes or a group would not
// survive the rewrite, or when a file operation fails (each reported on one
// console line, exit code 1), and when it is a translation file (one console
// line). A source whose content stays is not rewritten. A group overflow
// propagates as GroupOverflow; the rewrite in hand is then abandoned. `note`
// learns what the switch saw, and is told before anything is reported.
void SwitchFile(RunContext& ctx, const FileNode& node, LineSwitcher& switcher,
                NewLanguageNote& note);

}  // namespace vox
