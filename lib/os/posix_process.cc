/*
 * Supplies the POSIX versions of process set-up, process number and argument list.
 */
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "process_setup.h"

namespace vox {
namespace {

void IgnoreSignal(int signal_number) {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

}  // namespace

void SetUpProcess() {
  // With these ignored, a write to a closed pipe fails with EPIPE and one past the size limit with
  // EFBIG.
  IgnoreSignal(SIGPIPE);
  IgnoreSignal(SIGXFSZ);
}

long ProcessId() { return static_cast<long>(getpid()); }

std::vector<std::string> Arguments(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return args;
}

}  // namespace vox
