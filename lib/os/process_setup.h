// The process set-up that differs between platforms; each provides these
// functions in a file of its own.
#pragma once

#include <string>
#include <vector>

namespace vox {

// Makes failures arrive as error results instead of ending the process or
// waiting for a user: failed writes on a closed pipe or beyond the file size
// limit (POSIX signals), a drive without its medium (Windows error boxes).
void SetUpProcess();

// The parameters of main() without the program name, as the programs read
// them (on Windows, in the code page of the sources' names).
std::vector<std::string> Arguments(int argc, char** argv);

// The number the system knows this process by.
long ProcessId();

}  // namespace vox
