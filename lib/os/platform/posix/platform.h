// What differs between the platforms below the seam, for POSIX systems.
#pragma once

namespace vox {

// The console's lines end in LF, the terminal convention here.
inline constexpr bool kConsoleCrLf = false;

// ":" is an ordinary character of a name: there are no drives.
inline constexpr bool kDriveLetters = false;

}  // namespace vox
