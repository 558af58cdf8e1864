// A built program started as a child process that the test can signal at any
// moment, and whose end and peak memory it can read.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace vox::reliability {

struct ChildEnd {
  int exit_code = -1;  // -1 when ended by a signal
  int signal = 0;      // the signal that ended it, 0 when it exited
  long max_rss_kib = 0;
};

class ChildProcess {
 public:
  // Starts `program` with `args` in `cwd`, standard input from /dev/null and
  // standard output and error into the files named (created or truncated;
  // "" = /dev/null).
  ChildProcess(const std::string& program, const std::vector<std::string>& args,
               const std::string& cwd, const std::string& out_file = "",
               const std::string& err_file = "");
  ~ChildProcess();  // a child still running is killed and reaped
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  void Signal(int signal_number);
  ChildEnd Wait();

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
  ChildEnd end_;
};

// Starts the program, waits for its end and returns it.
ChildEnd RunToEnd(const std::string& program, const std::vector<std::string>& args,
                  const std::string& cwd, const std::string& out_file = "",
                  const std::string& err_file = "");

// Microseconds on the monotonic clock, for choosing moments to signal at.
long long MonotonicMicros();
void SleepMicros(long long micros);

}  // namespace vox::reliability
