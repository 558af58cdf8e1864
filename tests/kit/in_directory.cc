/*
 * Saves the current directory before entering the new one; it belongs to the whole process, so
 * other threads see the change too.
 */
#include "in_directory.h"

#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace vox {

InDirectory::InDirectory(const std::string& dir) {
  char buffer[4096];
  if (::getcwd(buffer, sizeof buffer) == nullptr) throw std::runtime_error("getcwd");
  previous_ = buffer;
  if (::chdir(dir.c_str()) != 0) throw std::runtime_error("chdir " + dir);
}

InDirectory::~InDirectory() {
  if (::chdir(previous_.c_str()) != 0) std::abort();
}

}  // namespace vox
