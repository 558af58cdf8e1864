/*
 * Sends descriptor 2 into a memory file until Finish, which the destructor also runs; saved_ is -1
 * once finished, so later calls return the kept text.
 */
#include "console_capture.h"

#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace vox {

ConsoleCapture::ConsoleCapture() {
  std::fflush(stderr);
  saved_ = ::dup(2);
  if (saved_ < 0 || ::dup2(file_.fd(), 2) < 0) throw std::runtime_error("dup2");
}

ConsoleCapture::~ConsoleCapture() { Finish(); }

std::string ConsoleCapture::Finish() {
  if (saved_ < 0) return text_;
  ::dup2(saved_, 2);
  ::close(saved_);
  saved_ = -1;
  text_ = file_.Contents();
  return text_;
}

}  // namespace vox
