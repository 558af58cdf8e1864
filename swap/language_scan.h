// Whether a language stands in any line group of a run's sources: switching
// to one that stands nowhere adds it to every group, which is most often a
// mistyped code.
#pragma once

#include <cstddef>
#include <string_view>

#include "disk.h"
#include "file_list.h"

namespace vox {

// What a look through sources found of one language.
struct LanguageSeen {
  bool found = false;      // a line group of a source has a line in it
  bool unknown = false;    // a source could not be read: it may have one
  bool saw_group = false;  // a source that the switch rewrites has a line group
};

// Reads the listed sources (backups aside) by the switcher's group rule until
// the first group that has a line tagged `tag`, usually in the first file. A
// file that the switch leaves as it is (refused bytes, a line too long)
// counts for no group: its groups get no language.
LanguageSeen SeekLanguage(Disk& disk, const FileList& files, size_t first, std::string_view tag);

}  // namespace vox
