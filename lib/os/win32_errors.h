// The errno value that stands for a Win32 error code above the seam: one
// table, so that the programs meet Windows' failures as they meet POSIX ones
// (for example the codes by which FAT and network shares refuse hard links
// are those that make the safe rewrite copy the backup instead).
#pragma once

namespace vox {

// Codes without a counterpart are EIO; a sharing violation is kInUse.
int ErrnoFromWin32(unsigned long error);

}  // namespace vox
