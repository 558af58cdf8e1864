// The temporary files of rewrites in progress, known to the process's
// termination handling (POSIX signals, or the Windows console's control
// events) so that a run stopped from outside leaves none of them behind.
// Each platform provides these functions in a file of its own.
#pragma once

#include <string>

namespace vox {

// Makes a termination remove the registered temporary files first: on POSIX
// handlers for SIGINT, SIGTERM, SIGHUP and SIGQUIT that remove them and then
// re-raise the signal, on Windows a console control handler.
void InstallRewriteSignalCleanup();

// Registers `path` (as given to the Disk); returns its slot, or -1 when no
// slot is free or the path cannot be held (then it is not cleaned up).
int RegisterTemp(const std::string& path);
// Forgets the slot (-1 is ignored) and sets it to -1.
void UnregisterTemp(int* slot);

// Hold back a termination until the matching release; one that arrives
// meanwhile takes effect then. Nested holds are counted.
void HoldTermination();
void ReleaseTermination();

class TerminationBlock {
 public:
  TerminationBlock() { HoldTermination(); }
  ~TerminationBlock() { ReleaseTermination(); }
  TerminationBlock(const TerminationBlock&) = delete;
  TerminationBlock& operator=(const TerminationBlock&) = delete;
};

}  // namespace vox
