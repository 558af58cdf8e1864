// RunProcess for the Windows build: CreateProcessW with redirected handles.
// Windows has no pseudo-terminal to capture and no per-process file size
// limit; tests that need them skip themselves (platform.h).
#include <windows.h>

#include <stdexcept>
#include <string>
#include <thread>

#include "run_process.h"
#include "temp_dir.h"
#include "win32_names.h"

namespace vox::test {
namespace {

// Owns one Win32 handle and closes it on destruction, also when RunProcess throws. Both nullptr
// and INVALID_HANDLE_VALUE count as no handle, because CreateFileW reports a failure with the
// latter.
class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() { Close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  void Close() {
    if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = nullptr;
  }
  HANDLE get() const { return handle_; }
  // The place for an API call to store a new handle; the one held before is closed first, so it
  // does not leak.
  HANDLE* out() {
    Close();
    return &handle_;
  }

 private:
  HANDLE handle_ = nullptr;
};

std::wstring Wide(const std::string& bytes) {
  std::wstring wide;
  if (WideName(bytes, &wide) != 0) throw std::runtime_error("no wide form: " + bytes);
  return wide;
}

// One parameter quoted so that the child's CommandLineToArgvW gives it back.
void AppendQuoted(std::wstring* line, const std::wstring& arg) {
  // An empty parameter has to be quoted, or it would vanish from the command line. Backslashes
  // alone need no quotes, since they are literal unless a quote follows.
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    *line += arg;
    return;
  }
  *line += L'"';
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    // Backslashes are held back until the next character shows whether they need doubling. For
    // a\"b the count is 1 at the quote, so 1 * 2 + 1 = 3 backslashes go before it: two stand for
    // the backslash, the third escapes the quote.
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count only before a quote: doubled there.
    line->append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    *line += c;
  }
  // The closing quote follows these, so they are doubled; otherwise the last one would escape it.
  // A parameter of "x y" with one backslash at its end gets two there.
  line->append(backslashes * 2, L'\\');
  *line += L'"';
}

// A pipe whose one end the child inherits.
void MakePipe(Handle* read, Handle* write, bool child_reads) {
  // CreatePipe makes both ends inheritable with this; the parent's end then loses the flag. If the
  // child inherited the writing end of its own input, it would never see that input end.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  if (!CreatePipe(read->out(), write->out(), &inherit, 0)) throw std::runtime_error("CreatePipe");
  // The parent's end stays in the parent.
  SetHandleInformation(child_reads ? write->get() : read->get(), HANDLE_FLAG_INHERIT, 0);
}

// Runs until the last writing end is closed, when the read fails with a broken pipe. The leading
// :: picks the Win32 function over this namespace's own ReadFile.
void Drain(HANDLE from, std::string* into) {
  char buffer[65536];
  DWORD got = 0;
  while (::ReadFile(from, buffer, sizeof buffer, &got, nullptr) && got > 0)
    into->append(buffer, got);
}

}  // namespace

RunResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                     const RunOptions& options) {
  if (options.stdout_kind == StdoutKind::kTerminal)
    throw std::runtime_error("a console cannot be captured on Windows");
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};

  // Handles that a run does not use stay nullptr, and the code after the start tests for that to
  // decide which streams it has to serve.
  Handle in_read, in_write, out_read, out_write, err_read, err_write;
  if (options.stdin_is_null) {
    *in_read.out() = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                 OPEN_EXISTING, 0, nullptr);
  } else {
    MakePipe(&in_read, &in_write, true);
  }
  std::string out_file = options.stdout_file;
  switch (options.stdout_kind) {
    case StdoutKind::kPipe:
    case StdoutKind::kClosedPipe:
      MakePipe(&out_read, &out_write, false);
      // The child's writes to standard output now fail. Closing also sets the handle to nullptr,
      // so no reader is started for it below.
      if (options.stdout_kind == StdoutKind::kClosedPipe) out_read.Close();
      break;
    case StdoutKind::kFile: {
      if (out_file.empty()) {
        wchar_t dir[MAX_PATH + 1];
        wchar_t name[MAX_PATH + 1];
        GetTempPathW(MAX_PATH + 1, dir);
        // With 0 as its number, GetTempFileNameW picks a free name and creates the file;
        // CREATE_ALWAYS below then opens that file emptied.
        if (GetTempFileNameW(dir, L"vox", 0, name) == 0)
          throw std::runtime_error("GetTempFileName");
        std::string bytes;
        NarrowName(name, &bytes);
        out_file = bytes;
      }
      *out_write.out() = CreateFileW(Wide(out_file).c_str(), GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (out_write.get() == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot create " + out_file);
      break;
    }
    case StdoutKind::kTerminal:
      break;
  }
  MakePipe(&err_read, &err_write, false);

  std::wstring command_line;
  // CreateProcessW gets no separate program name and takes it from the first word here, so a path
  // with blanks must be quoted like a parameter.
  AppendQuoted(&command_line, Wide(program));
  for (const std::string& arg : args) {
    command_line += L' ';
    AppendQuoted(&command_line, Wide(arg));
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in_read.get();
  startup.hStdOutput = out_write.get();
  startup.hStdError = err_write.get();
  PROCESS_INFORMATION process{};
  const std::wstring cwd = options.cwd.empty() ? std::wstring() : Wide(options.cwd);
  // A start that fails has run nothing: under a busy wine one can, now and
  // then, so it is tried again.
  bool started = false;
  DWORD start_error = 0;
  // At most three tries, with a wait of 200 ms before the second and 400 ms before the third.
  for (int attempt = 0; attempt < 3 && !started; ++attempt) {
    if (attempt > 0) Sleep(200 * static_cast<DWORD>(attempt));
    started = CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                             cwd.empty() ? nullptr : cwd.c_str(), &startup, &process) != 0;
    // Fetched at once, as later API calls may overwrite it.
    if (!started) start_error = GetLastError();
  }
  if (!started)
    throw std::runtime_error("cannot start " + program + " (error " + std::to_string(start_error) +
                             ")");
  Handle child(process.hProcess);
  CloseHandle(process.hThread);
  // Only the child holds these ends now, so that the pipes end with it.
  in_read.Close();
  out_write.Close();
  err_write.Close();

  RunResult result;
  // Each output has a thread of its own because reads block: a child that fills one pipe while the
  // parent still writes its input, or reads the other, would otherwise hang together with the
  // parent.
  std::thread out_reader;
  if (out_read.get() != nullptr) out_reader = std::thread(Drain, out_read.get(), &result.out);
  std::thread err_reader(Drain, err_read.get(), &result.err);
  if (in_write.get() != nullptr) {
    size_t written = 0;
    // Goes out in pieces of at most 65536 bytes: 100000 bytes are offered as 65536 and then 34464.
    // A failed write means that the child no longer reads, and the rest is dropped.
    while (written < options.stdin_data.size()) {
      DWORD n = 0;
      const size_t rest = options.stdin_data.size() - written;
      if (!::WriteFile(in_write.get(), options.stdin_data.data() + written,
                       static_cast<DWORD>(rest < 65536 ? rest : 65536), &n, nullptr))
        break;
      written += n;
    }
    // Gives the child its end of file; with empty `stdin_data` that happens straight away.
    in_write.Close();
  }
  // The threads append to `result`, so both must have ended before it is used.
  if (out_reader.joinable()) out_reader.join();
  err_reader.join();
  WaitForSingleObject(child.get(), INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(child.get(), &code);
  // `signal` stays 0 here. A crash shows as its status code instead: an access violation,
  // 0xC0000005, becomes -1073741819.
  result.exit_code = static_cast<int>(code);
  // The tables expect the console's lines as the POSIX build ends them.
  std::string err;
  // Drops a '\r' only when '\n' follows it: "a\r\nb\r" becomes "a\nb\r". Standard output keeps its
  // bytes as they are.
  for (size_t i = 0; i < result.err.size(); ++i)
    if (!(result.err[i] == '\r' && i + 1 < result.err.size() && result.err[i + 1] == '\n'))
      err += result.err[i];
  result.err = std::move(err);
  if (options.stdout_kind == StdoutKind::kFile) {
    // The qualifier selects the helper that returns a file's bytes, not the Win32 function of that
    // name.
    result.out = test::ReadFile(out_file);
    if (options.stdout_file.empty()) DeleteFileW(Wide(out_file).c_str());
  }
  return result;
}

}  // namespace vox::test
