#include "console_capture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace vox {

ConsoleCapture::ConsoleCapture() {
  std::fflush(stderr);
  const char* base = std::getenv("TMPDIR");
  std::string templ = std::string(base && *base ? base : "/tmp") + "/vox-console-XXXXXX";
  file_ = ::mkstemp(templ.data());
  if (file_ < 0) throw std::runtime_error("mkstemp");
  ::unlink(templ.c_str());
  saved_ = ::dup(2);
  if (saved_ < 0 || ::dup2(file_, 2) < 0) throw std::runtime_error("dup2");
}

ConsoleCapture::~ConsoleCapture() { Finish(); }

std::string ConsoleCapture::Finish() {
  if (saved_ < 0) return text_;
  ::dup2(saved_, 2);
  ::close(saved_);
  saved_ = -1;
  ::lseek(file_, 0, SEEK_SET);
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(file_, buffer, sizeof buffer);
    if (n <= 0) break;
    text_.append(buffer, static_cast<size_t>(n));
  }
  ::close(file_);
  file_ = -1;
  return text_;
}

}  // namespace vox
