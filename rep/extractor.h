#pragma once

#include <string>
#include <vector>

#include "disk.h"

namespace vox {

// The whole run of VOXrep over `args` (the parameters without the program
// name); returns the exit code.
int RunExtractor(Disk& disk, const std::vector<std::string>& given);

}  // namespace vox
