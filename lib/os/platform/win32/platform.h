// What differs between the platforms below the seam, for Windows (mingw-w64).
#pragma once

namespace vox {

// A Windows console expects CR LF.
inline constexpr bool kConsoleCrLf = true;

// A name may begin with a drive, "C:", which ends its directory part:
// "C:*.PRG" names the files of drive C's current directory.
inline constexpr bool kDriveLetters = true;

}  // namespace vox
