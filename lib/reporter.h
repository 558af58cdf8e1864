// Failure messages on the console ("PROGRAM: FILE: REASON") and the exit code
// they lead to.
#pragma once

#include <string>
#include <string_view>

namespace vox {

class OutputFile;

class Reporter {
 public:
  Reporter(std::string_view program, OutputFile& console) : program_(program), console_(console) {}

  // Writes "PROGRAM: FILE: strerror(error)" and marks the run as failed.
  void Fail(std::string_view file, int error);
  // Writes "PROGRAM: FILE: TEXT" and marks the run as failed.
  void Fail(std::string_view file, std::string_view text);
  // Writes "PROGRAM: TEXT" without marking the run as failed.
  void Note(std::string_view text);
  void MarkFailed() { failed_ = true; }
  bool failed() const { return failed_; }

 private:
  std::string program_;
  OutputFile& console_;
  bool failed_ = false;
};

}  // namespace vox
