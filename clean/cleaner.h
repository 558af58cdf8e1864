#pragma once

#include <string>
#include <vector>

#include "disk.h"

namespace vox {

// The whole run of VOXclean over `args` (the parameters without the program
// name); returns the exit code.
int RunCleaner(Disk& disk, const std::vector<std::string>& args);

}  // namespace vox
