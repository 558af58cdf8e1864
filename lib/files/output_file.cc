#include "output_file.h"

namespace vox {

OutputFile::~OutputFile() {
  try {
    Flush();
  } catch (...) {
    // The error is kept in error_; a destructor has nobody to tell.
  }
}

void OutputFile::ConvertToUtf8(const CodePage& page) {
  HandOver();
  utf8_ = std::make_unique<Utf8Encoder>(page);
}

void OutputFile::WriteBytes(std::string_view bytes) {
  if (!utf8_) {
    Write(bytes);
    return;
  }
  // Kept with the converted text: no write of its own.
  HandOver();
  converted_.append(bytes);
}

void OutputFile::Drain(const char* data, size_t size) {
  if (!utf8_) {
    WriteOut(data, size);
    return;
  }
  undefined_bytes_ += utf8_->Append(std::string_view(data, size), &converted_);
  if (converted_.size() >= kBufferSize) WriteConverted();
}

void OutputFile::WriteConverted() {
  std::string text;
  text.swap(converted_);  // emptied first: a throwing write leaves nothing to write twice
  WriteOut(text.data(), text.size());
  text.clear();
  converted_.swap(text);  // its room is kept
}

void OutputFile::WriteOut(const char* data, size_t size) {
  if (error_ == 0) {
    error_ = destination_.Write(data, size);
    if (error_ == 0) return;
  }
  // After the first failure, output is dropped: a file with a hole in the
  // middle would be worse than one that ends early.
  if (on_error_ == OnError::kThrow) throw OutputError{error_};
}

}  // namespace vox
