// Where the file list tells of a directory or a name it could not list, with
// an errno value or a failure of failure.h: the program's reporter.
#pragma once

#include <string_view>

namespace vox {

class ListFailures {
 public:
  virtual void Fail(std::string_view name, int error) = 0;

 protected:
  ~ListFailures() = default;
};

}  // namespace vox
