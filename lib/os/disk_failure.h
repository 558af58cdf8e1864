// The reasons a Disk operation fails: errno values, and the failures of the
// platform that have none. Those are negative, so that they never equal an
// errno value, and travel through the same int results.
#pragma once

#include <cstring>
#include <string_view>

namespace vox {

// A file that another program holds open without allowing its replacement
// (a Windows sharing violation).
inline constexpr int kInUse = -8;

// The reason of a Disk failure for a message.
inline std::string_view DiskFailureText(int error) {
  if (error == kInUse)
    return "The process cannot access the file because it is being used by another process";
  return std::strerror(error);
}

}  // namespace vox
