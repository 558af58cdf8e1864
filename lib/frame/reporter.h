// Failure messages on the console ("PROGRAM: FILE: REASON") and the exit code
// they lead to.
#pragma once

#include <string>
#include <string_view>

#include "list_failures.h"

namespace vox {

class OutputFile;

class Reporter final : public ListFailures {
 public:
  // `flush_first`, when given, is output written out before each message, so
  // that the two keep their order where they meet (standard output and the
  // console in one file, 2>&1). Its failure (an OutputError) ends the run as
  // any write on it would.
  Reporter(std::string_view program, OutputFile& console, OutputFile* flush_first = nullptr)
      : program_(program), console_(console), flush_first_(flush_first) {}

  // Writes "PROGRAM: FILE: REASON" for an errno value or a failure of
  // failure.h, and marks the run as failed.
  void Fail(std::string_view file, int error) override;
  // Writes "PROGRAM: FILE: TEXT" and marks the run as failed.
  void Fail(std::string_view file, std::string_view text);
  // Writes "PROGRAM: TEXT" without marking the run as failed.
  void Note(std::string_view text);
  void MarkFailed() { failed_ = true; }
  bool failed() const { return failed_; }

 private:
  std::string program_;
  OutputFile& console_;
  OutputFile* const flush_first_;
  bool failed_ = false;
};

}  // namespace vox
