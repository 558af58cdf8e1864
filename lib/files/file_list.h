// The list of files that the command line's patterns name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "disk.h"
#include "folded_names.h"
#include "list_failures.h"

namespace vox {

struct FileNode {
  std::string pattern_dir;  // directory part of the pattern, as typed
  std::string name;         // the file's name as on disk
  std::string path;         // resolved path to open
  FileId id;                // the file's identity when it was listed (links followed)
  bool named = false;       // a pattern without wildcards names it (not only a wildcard)
  std::string FullName() const { return pattern_dir + name; }  // shown in headers and banners
};

// "*" matches any run of characters, "?" exactly one; ASCII letters folded.
// "*.*" matches every name, also one without a point.
bool MatchesWildcard(std::string_view pattern, std::string_view name);

// The lists of the patterns one after another, each file once at its first
// place (the same device and inode, reached by any name or link, is one
// file). Per pattern: regular files (links to them included) of the pattern's
// directory whose names match its last component, hidden names left out, in
// ascending byte order. A directory that cannot be read is reported, and so
// is a pattern without "*" and "?" that names no file (ENOENT; a link that
// leads nowhere or into a loop with its reason); a directory named so lists
// nothing, silently.
std::vector<FileNode> BuildFileList(FoldedNames& names, const std::vector<std::string>& patterns,
                                    ListFailures& reporter);

}  // namespace vox
