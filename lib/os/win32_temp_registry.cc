// The Windows counterpart of the signal clean-up: a console control handler.
// Ctrl-C, Ctrl-Break, closing the console window, logging off and shutting
// down remove the registered temporary files and end the process. The
// handler runs on a thread of its own; it waits until no termination is held
// back, and keeps the lock, so that no new temporary file appears after it.
#include <windows.h>

#include "temp_registry.h"
#include "win32_names.h"

namespace vox {
namespace {

constexpr int kSlots = 4;
constexpr size_t kMaxWidePath = 32768;  // the longest Win32 path, with its NUL

wchar_t temp_paths[kSlots][kMaxWidePath];
volatile LONG temp_in_use[kSlots];
SRWLOCK termination_lock = SRWLOCK_INIT;
thread_local int hold_depth = 0;

BOOL WINAPI RemoveTempsOnControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      break;
    default:
      return FALSE;
  }
  AcquireSRWLockExclusive(&termination_lock);
  for (int i = 0; i < kSlots; ++i)
    if (InterlockedCompareExchange(&temp_in_use[i], 0, 0) != 0) DeleteFileW(temp_paths[i]);
  // Ended here, with the lock kept, and with the exit code of the system's
  // own handler (wine's exits with 0, which would pass for success). Not
  // ExitProcess: its clean-up could wait for a lock of the stopped thread.
  TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
  return TRUE;
}

}  // namespace

int RegisterTemp(const std::string& path) {
  std::wstring wide;
  if (WideName(path, &wide) != 0) return -1;
  wide = LongPathForm(wide);
  if (wide.size() >= kMaxWidePath) return -1;
  for (int i = 0; i < kSlots; ++i) {
    if (InterlockedCompareExchange(&temp_in_use[i], 0, 0) != 0) continue;
    wide.copy(temp_paths[i], wide.size());
    temp_paths[i][wide.size()] = L'\0';
    InterlockedExchange(&temp_in_use[i], 1);  // the path complete before the flag
    return i;
  }
  return -1;
}

void UnregisterTemp(int* slot) {
  if (*slot >= 0) InterlockedExchange(&temp_in_use[*slot], 0);
  *slot = -1;
}

void HoldTermination() {
  if (hold_depth++ == 0) AcquireSRWLockShared(&termination_lock);
}

void ReleaseTermination() {
  if (--hold_depth == 0) ReleaseSRWLockShared(&termination_lock);
}

void InstallRewriteSignalCleanup() { SetConsoleCtrlHandler(RemoveTempsOnControl, TRUE); }

}  // namespace vox
