// shellapi.h needs the types of windows.h.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <cstdlib>
#include <string>
#include <vector>

#include "process_setup.h"
#include "win32_names.h"

namespace vox {
namespace {

constexpr int kExitParameter = 2;

void WriteToStandardError(const std::string& text) {
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  DWORD written = 0;
  if (error != nullptr && error != INVALID_HANDLE_VALUE)
    WriteFile(error, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

}  // namespace

void SetUpProcess() {
  // A drive without its medium or an unreachable share is an error result,
  // not a dialog box that waits for someone to click it.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

// The parameters as the user typed them, in the name code page: the C
// runtime's argv is in the ANSI code page, which is not the console's.
long ProcessId() { return static_cast<long>(GetCurrentProcessId()); }

std::vector<std::string> Arguments(int, char**) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) {
    WriteToStandardError("cannot read the command line\r\n");
    std::exit(kExitParameter);
  }
  std::vector<std::string> args;
  for (int i = 1; i < count; ++i) {
    std::string bytes;
    if (NarrowName(wide[i], &bytes) != 0) {
      // A parameter changed into look-alike characters could name, or match,
      // other files than the user meant.
      LocalFree(wide);
      WriteToStandardError("parameter " + std::to_string(i) + " holds a character that code page " +
                           std::to_string(NameCodePage()) + " cannot hold\r\n");
      std::exit(kExitParameter);
    }
    args.push_back(std::move(bytes));
  }
  LocalFree(wide);
  return args;
}

}  // namespace vox
