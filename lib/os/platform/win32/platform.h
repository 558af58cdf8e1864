// What differs between the platforms below the seam, for Windows (mingw-w64).
#pragma once

namespace vox {

// A Windows console expects CR LF.
inline constexpr bool kConsoleCrLf = true;

}  // namespace vox
