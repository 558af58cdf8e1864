// Runs a built program as a child process and captures what it did.
#pragma once

#include <string>
#include <vector>

namespace vox::test {

class TempDir;

enum class StdoutKind {
  kPipe,        // captured through a pipe
  kFile,        // redirected into a regular file, then read back
  kTerminal,    // a pseudo-terminal (whatever lands there is captured too)
  kClosedPipe,  // a pipe whose reading end is already closed
};

struct RunOptions {
  std::string cwd;             // working directory ("" = current)
  std::string stdin_data;      // fed to standard input
  bool stdin_is_null = false;  // standard input from /dev/null instead
  StdoutKind stdout_kind = StdoutKind::kPipe;
  std::string stdout_file;    // path for kFile ("" = a file in cwd's temp area)
  long file_size_limit = -1;  // RLIMIT_FSIZE in bytes, -1 = none
};

struct RunResult {
  int exit_code = -1;  // -1 when ended by a signal
  int signal = 0;
  std::string out;  // standard output
  std::string err;  // standard error
};

RunResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                     const RunOptions& options = {});

// RunProcess in the directory `cwd`, standard input from /dev/null.
RunResult RunInDirectory(const std::string& program, const std::vector<std::string>& args,
                         const std::string& cwd, StdoutKind out = StdoutKind::kPipe);

// RunInDirectory in the temporary directory `dir`.
RunResult RunIn(const std::string& program, const std::vector<std::string>& args,
                const TempDir& dir, StdoutKind out = StdoutKind::kPipe);

}  // namespace vox::test
