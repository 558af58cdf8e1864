// Ctrl-C during a rewrite on Windows: the console control handler removes the
// temporary file and ends the program with the system's Ctrl-C exit code;
// the source and its backup are left as they were.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lines.h"
#include "temp_dir.h"
#include "win32_names.h"

namespace vox {
namespace {

using test::Lines;
using test::TempDir;

std::wstring Wide(const std::string& bytes) {
  std::wstring wide;
  EXPECT_EQ(WideName(bytes, &wide), 0) << bytes;
  return wide;
}

bool HasTempFile(const TempDir& dir) {
  const std::vector<std::string> names = dir.List();
  return std::any_of(names.begin(), names.end(),
                     [](const std::string& n) { return n.rfind(".vox-", 0) == 0; });
}

// The test process lives through the event it sends to its console.
BOOL WINAPI SurviveCtrlC(DWORD event) { return event == CTRL_C_EVENT; }

TEST(ConsoleEvents, CtrlCDuringARewriteRemovesTheTemporaryFile) {
  // A console of its own, so that the event reaches this test's programs only.
  FreeConsole();
  if (!AllocConsole()) GTEST_SKIP() << "no console to send Ctrl-C in: " << GetLastError();
  SetConsoleCtrlHandler(nullptr, FALSE);  // Ctrl-C not ignored, for the child too
  ASSERT_TRUE(SetConsoleCtrlHandler(SurviveCtrlC, TRUE));

  TempDir dir;
  // Long enough that the lines copied up to the second group fill the
  // writer's buffer: the temporary file comes with the first byte written
  // that differs.
  std::string source = Lines({"? 'Hello'  && VOX(us)", "*? 'Hallo'  && VOX(de)"});
  for (int i = 0; i < 40000; ++i) source += "x := " + std::to_string(i) + "\r\n";
  source += Lines({"? 'Bye'  && VOX(us)", "? 'End'  && VOX(us)"});
  dir.Write("A.PRG", source);
  dir.Write("A.bak", "older backup\r\n");

  // VOXapply reads the translation file from a pipe that stays open after
  // the first line of a third group: the second is written, the rewrite of
  // A.PRG has begun and waits.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE in_read = nullptr;
  HANDLE in_write = nullptr;
  ASSERT_TRUE(CreatePipe(&in_read, &in_write, &inherit, 0));
  SetHandleInformation(in_write, HANDLE_FLAG_INHERIT, 0);
  HANDLE err_read = nullptr;
  HANDLE err_write = nullptr;
  ASSERT_TRUE(CreatePipe(&err_read, &err_write, &inherit, 0));
  SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in_read;
  startup.hStdOutput = err_write;
  startup.hStdError = err_write;
  std::wstring command = L"\"" + Wide(VOXAPPLY_PATH) + L"\" VOX(de) /FORCE";
  PROCESS_INFORMATION child{};
  ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                             Wide(dir.path()).c_str(), &startup, &child));
  CloseHandle(child.hThread);
  CloseHandle(in_read);
  CloseHandle(err_write);
  const std::string part =
      Lines({"*==>  File  [A.PRG]", "[]---[1:2]", "? 'Hallo'  && VOX(de)", "[]---[40003:1]",
             "? 'Tschuess'  && VOX(de)", "[]---[40004:1]", "? 'Ende'  && VOX(de)"});
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(in_write, part.data(), static_cast<DWORD>(part.size()), &written, nullptr));

  bool begun = false;
  for (int i = 0; i < 500 && !begun; ++i) {
    begun = HasTempFile(dir);
    if (!begun) Sleep(20);
  }
  EXPECT_TRUE(begun) << "no temporary file appeared";
  const bool sent = GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) != 0;
  const DWORD send_error = GetLastError();
  const DWORD waited = WaitForSingleObject(child.hProcess, sent ? 20000 : 0);
  if (waited != WAIT_OBJECT_0) TerminateProcess(child.hProcess, 99);
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(child.hProcess, &code);
  CloseHandle(child.hProcess);
  CloseHandle(in_write);
  std::string err;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(err_read, buffer, sizeof buffer, &got, nullptr) && got > 0)
    err.append(buffer, got);
  CloseHandle(err_read);
  if (!sent) GTEST_SKIP() << "this system cannot send Ctrl-C to a console: " << send_error;

  EXPECT_EQ(waited, WAIT_OBJECT_0) << "VOXapply did not end on Ctrl-C";
  EXPECT_EQ(code, STATUS_CONTROL_C_EXIT) << std::hex << code;
  EXPECT_EQ(err, "");
  EXPECT_EQ(dir.Read("A.PRG"), source);
  EXPECT_EQ(dir.Read("A.bak"), "older backup\r\n");
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"A.PRG", "A.bak"}));
}

}  // namespace
}  // namespace vox
