/*
 * Finds a directory entry by its case-folded name, through the virtual ListDirectory.
 */
#include "disk.h"

#include <vector>

#include "ascii_fold.h"

namespace vox {

int Disk::FindFoldedEntry(const std::string& dir, std::string_view name, std::string* entry) {
  entry->clear();
  std::vector<std::string> names;
  if (const int error = ListDirectory(dir.empty() ? "." : dir, &names); error != 0) return error;
  const std::string* best = nullptr;
  for (const std::string& candidate : names) {
    if (!EqualFoldingAscii(candidate, name)) continue;
    // Ties go to the smallest name in byte order: A.PRG beats a.prg. No match returns 0 with an
    // empty entry.
    if (best == nullptr || candidate < *best) best = &candidate;
  }
  if (best != nullptr) *entry = *best;
  return 0;
}

}  // namespace vox
