/*
 * Judges each path by its text alone, component by component, and makes the disk fail with EACCES
 * on those that could lead outside.
 */
#include "sandbox_disk.h"

#include <cerrno>
#include <string_view>

namespace vox::fuzz {

bool StaysInside(const std::string& path) {
  if (!path.empty() && path[0] == '/') return false;
  size_t start = 0;
  for (;;) {
    const size_t end = path.find('/', start);
    // Only a whole component counts: "a/../b" is refused at its second part, "a/..b" passes.
    const std::string_view part =
        std::string_view(path).substr(start, end == std::string::npos ? end : end - start);
    if (part == "..") return false;
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

SandboxDisk::SandboxDisk() {
  stdout_is_terminal = false;
  // Operations on a descriptor come with no path.
  FailWhen([](DiskOp, const std::string& path) { return !path.empty() && !StaysInside(path); },
           EACCES);
}

}  // namespace vox::fuzz
