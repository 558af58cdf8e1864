// The reason for any failure that travels through an int result: an errno
// value, a failure of the platform's Disk, a refusal of the line format, or
// a source that changed meanwhile.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "disk_failure.h"
#include "failure.h"

namespace vox {

// The source under its name is no longer the file that was read.
inline constexpr int kChangedMeanwhile = -1;
// A name given without wildcards that leads to a device, FIFO or socket.
inline constexpr int kNotRegularFile = -9;

inline std::string_view FailureText(int error) {
  if (error == kChangedMeanwhile) return "changed by another program during the rewrite";
  if (error == kNotRegularFile) return "not a regular file";
  if (const std::string_view text = FormatFailureText(error); !text.empty()) return text;
  return DiskFailureText(error);
}

// "line N: " and the reason: a failure that concerns one line of a source.
inline std::string AtLine(uint64_t line, int error) {
  std::string text = "line " + std::to_string(line) + ": ";
  text += FailureText(error);
  return text;
}

}  // namespace vox
