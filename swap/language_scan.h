// Whether a language stands in any line group of a run's sources: switching
// to one that stands nowhere adds it to every group, which is most often a
// mistyped code.
#pragma once

#include <string_view>
#include <vector>

#include "disk.h"
#include "file_list.h"

namespace vox {

// False only when every listed source (backups aside) was read to its end,
// there is at least one line group, and none has a line tagged `tag`. Stops
// at the first group that has one, usually in the first file; a file that
// cannot be read counts as one that may have it. A file that the switch
// leaves as it is (refused bytes, a line too long) does not count: its
// groups get no language.
bool LanguageMayStandInAGroup(Disk& disk, const std::vector<FileNode>& files, std::string_view tag);

}  // namespace vox
