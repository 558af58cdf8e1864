// What differs between the platforms below the seam, for POSIX systems.
#pragma once

namespace vox {

// The console's lines end in LF, the terminal convention here.
inline constexpr bool kConsoleCrLf = false;

// ":" is an ordinary character of a name: there are no drives.
inline constexpr bool kDriveLetters = false;

// A name that begins with "//" is a path from the root like any other.
inline constexpr bool kUncNames = false;

// A file may be renamed over a name whose file is open.
inline constexpr bool kReplacesOpenFiles = true;

}  // namespace vox
