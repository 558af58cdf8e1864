// Changes the current directory for its lifetime, so that names stay relative
// as a user types them and a program run in-process sees only that
// directory; the previous one comes back at the end.
#pragma once

#include <string>

namespace vox {

class InDirectory {
 public:
  // Throws std::runtime_error when `dir` cannot be entered.
  explicit InDirectory(const std::string& dir);
  // Aborts when the previous directory cannot be entered again.
  ~InDirectory();
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  std::string previous_;
};

}  // namespace vox
