// What differs between the platforms below the seam, for POSIX systems.
#pragma once

#include <string_view>

namespace vox {

// The console's lines end in LF, the terminal convention here.
inline constexpr bool kConsoleCrLf = false;

// ":" is an ordinary character of a name: there are no drives.
inline constexpr bool kDriveLetters = false;

// A name that begins with "//" is a path from the root like any other.
inline constexpr bool kUncNames = false;

// The name of a path component as the system opens it: here as it is.
inline std::string_view SystemComponentName(std::string_view component) { return component; }

// A file may be renamed over a name whose file is open.
inline constexpr bool kReplacesOpenFiles = true;

}  // namespace vox
