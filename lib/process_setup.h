// The process set-up that differs between platforms; each provides these
// functions in a file of its own. Arguments is declared in program_frame.h.
#pragma once

namespace vox {

// Makes failures arrive as error results instead of ending the process or
// waiting for a user: failed writes on a closed pipe or beyond the file size
// limit (POSIX signals), a drive without its medium (Windows error boxes).
void SetUpProcess();

}  // namespace vox
