#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "temp_registry.h"

namespace vox {
namespace {

constexpr int kTerminationSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The temporary files in existence, for the signal handler. Fixed buffers
// and a flag per slot: the handler reads them without locks or allocation.
constexpr int kSlots = 4;
char temp_paths[kSlots][PATH_MAX + 1];
volatile sig_atomic_t temp_in_use[kSlots];

// A termination that arrives while one is held back waits here, so that
// holding costs no system call: the handler notes it and returns, and the
// release carries it out.
volatile sig_atomic_t hold_depth = 0;
volatile sig_atomic_t held_signal = 0;

void RemoveTempsAndEnd(int signal_number) {
  for (int i = 0; i < kSlots; ++i)
    if (temp_in_use[i]) ::unlink(temp_paths[i]);
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(signal_number, &default_action, nullptr);
  // Inside the handler still blocked; delivered, with the default action, as
  // the handler returns. Outside it, at once.
  raise(signal_number);
}

extern "C" void RemoveTempsAndReraise(int signal_number) {
  if (hold_depth > 0) {
    held_signal = signal_number;
    return;
  }
  RemoveTempsAndEnd(signal_number);
}

sigset_t TerminationSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : kTerminationSignals) sigaddset(&set, s);
  return set;
}

}  // namespace

int RegisterTemp(const std::string& path) {
  if (path.size() > PATH_MAX) return -1;
  for (int i = 0; i < kSlots; ++i) {
    if (temp_in_use[i]) continue;
    std::memcpy(temp_paths[i], path.c_str(), path.size() + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);  // path complete before the flag
    temp_in_use[i] = 1;
    return i;
  }
  return -1;
}

void UnregisterTemp(int* slot) {
  if (*slot >= 0) temp_in_use[*slot] = 0;
  *slot = -1;
}

// The programs have one thread: the handler runs on the one that holds.
void HoldTermination() {
  hold_depth = hold_depth + 1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

void ReleaseTermination() {
  std::atomic_signal_fence(std::memory_order_seq_cst);
  hold_depth = hold_depth - 1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (hold_depth == 0 && held_signal != 0) {
    // Blocked as in the handler, which may run for a second signal now.
    const sigset_t set = TerminationSet();
    sigprocmask(SIG_BLOCK, &set, nullptr);
    RemoveTempsAndEnd(held_signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
  }
}

void InstallRewriteSignalCleanup() {
  for (int s : kTerminationSignals) {
    struct sigaction current {};
    if (sigaction(s, nullptr, &current) != 0) continue;
    // A signal ignored from the start (nohup) stays ignored.
    if (current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = RemoveTempsAndReraise;
    action.sa_mask = TerminationSet();
    // A call interrupted while a termination is held back goes on.
    action.sa_flags = SA_RESTART;
    sigaction(s, &action, nullptr);
  }
}

}  // namespace vox
