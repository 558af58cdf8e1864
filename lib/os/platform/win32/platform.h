// What differs between the platforms below the seam, for Windows (mingw-w64).
#pragma once

#include <sys/types.h>

#include <cstdint>

namespace vox {

// A Windows console expects CR LF.
inline constexpr bool kConsoleCrLf = true;

// The POSIX identity and ownership types that FileStatus holds. mingw has no
// uid_t and gid_t, and its ino_t (16 bits) and dev_t (32 bits) cannot hold a
// file index (64 bits) or stay apart from the marker values used above the
// seam. These names, found first inside namespace vox, stand in for them.
using uid_t = std::uint32_t;
using gid_t = std::uint32_t;
using dev_t = std::uint64_t;
using ino_t = std::uint64_t;

}  // namespace vox
