// Thrown when a line group would grow beyond its capacity. The program frame
// catches it and ends the run with its own message and exit code, after the
// rewrite in progress has been abandoned.
#pragma once

namespace vox {

struct GroupOverflow {};

}  // namespace vox
