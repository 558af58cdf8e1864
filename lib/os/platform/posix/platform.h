// What differs between the platforms below the seam, for POSIX systems.
#pragma once

namespace vox {

// The console's lines end in LF, the terminal convention here.
inline constexpr bool kConsoleCrLf = false;

}  // namespace vox
