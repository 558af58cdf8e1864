/*
 * Appends each intercepted operation to a list in call order, and turns a position in that list
 * back into text.
 */
#include "recording_disk.h"

namespace vox::reliability {

std::string RecordingDisk::Describe(size_t n) const {
  // Zero is refused before the subtraction below, where it would wrap around.
  if (n == 0 || n > calls_.size()) return "?";
  const Call& call = calls_[n - 1];
  return std::string(DiskOpName(call.op)) + " " + call.path;
}

int RecordingDisk::Intercept(const DiskCall& call) {
  std::string path = call.fd >= 0 ? "fd " + std::to_string(call.fd) : call.path;
  if (!call.other_path.empty()) path += " -> " + call.other_path;
  calls_.push_back({call.op, std::move(path)});
  return 0;
}

}  // namespace vox::reliability
