#include "output_file.h"

namespace vox {

OutputFile::~OutputFile() {
  try {
    Flush();
  } catch (...) {
    // The error is kept in error_; a destructor has nobody to tell.
  }
}

void OutputFile::Drain(const char* data, size_t size) {
  if (error_ == 0) {
    error_ = disk_.Write(fd_, data, size);
    if (error_ == 0) return;
  }
  // After the first failure, output is dropped: a file with a hole in the
  // middle would be worse than one that ends early.
  if (on_error_ == OnError::kThrow) throw OutputError{error_};
}

}  // namespace vox
