/*
 * Searches the PATH directories from left to right and returns the first candidate that access()
 * reports as executable, or an empty string if there is none; on Windows it finds nothing.
 */
#include "gettext_tools.h"

#include <cstdlib>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace vox::test {

std::string GettextTool(std::string_view name) {
#ifdef _WIN32
  (void)name;
  return {};
#else
  const char* path = std::getenv("PATH");
  std::string_view dirs = path != nullptr ? path : "/usr/bin:/bin";
  while (!dirs.empty()) {
    const size_t colon = dirs.find(':');
    std::string candidate(dirs.substr(0, colon));
    dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
    // Empty parts, as in "/a::/b", are skipped, not read as the current directory.
    if (candidate.empty()) continue;
    candidate += "/";
    candidate += name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
#endif
}

}  // namespace vox::test
