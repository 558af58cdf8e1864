#pragma once

#include <string>
#include <vector>

#include "disk.h"

namespace vox {

// The whole run of VOXswap over `args` (the parameters without the program
// name); returns the exit code.
int RunSwitcher(Disk& disk, const std::vector<std::string>& args);

}  // namespace vox
