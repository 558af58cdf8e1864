// A directory tree as data: what each entry is and holds, so that a test or a
// fuzz target can plant a tree, let a program loose on it and compare what is
// left. POSIX systems only.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "printable.h"

namespace vox::test {

struct Entry {
  enum class Kind { kFile, kDirectory, kLink, kOther };
  Kind kind = Kind::kFile;
  std::string data;    // a file's bytes, a link's target
  mode_t mode = 0644;  // permission bits (files and directories)

  bool operator==(const Entry&) const = default;
};

// Entries by path relative to the root ("sub/A.PRG"); directories included.
using Tree = std::map<std::string, Entry>;

Entry File(std::string_view bytes, mode_t mode = 0644);
Entry Directory(mode_t mode = 0755);
Entry Link(std::string_view target);

// Creates every entry of `tree` below `root` (parents first, as the map's
// order gives them; missing parent directories are made).
void Plant(const std::string& root, const Tree& tree);
// A second name `name` for the existing file `existing` (a hard link).
void HardLink(const std::string& existing, const std::string& name);
// Everything below `root`, links not followed. Throws std::runtime_error
// when a file or a link cannot be read.
Tree Snapshot(const std::string& root);

// The base name begins with the rewrite's temporary prefix.
bool IsTemporaryName(std::string_view path);
std::vector<std::string> TemporaryFiles(const Tree& tree);

// A short account of how `after` differs from `before`, for failure messages.
std::string Difference(const Tree& before, const Tree& after);
// Every entry on a line of its own, for failure messages.
std::string Describe(const Tree& tree);

}  // namespace vox::test
