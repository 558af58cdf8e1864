/*
 * Starts a program with fork and execv, feeds its standard input, collects what it writes until
 * the outputs close, and then waits for its end. The descriptors are made before the fork; the
 * child puts its ends on 0, 1 and 2, and the parent closes its own copies of those ends before it
 * reads. A descriptor of -1 is one not in use, which CloseIf and the poll loop pass over. Failures
 * up to the fork throw; in the child, a failed chdir shows as exit code 126 and a failed execv as
 * 127.
 */
#include "run_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

#include "temp_dir.h"

namespace vox::test {
namespace {

void CloseIf(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

RunResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                     const RunOptions& options) {
  ::signal(SIGPIPE, SIG_IGN);  // a child that stops reading must not end the test
  int in_pipe[2] = {-1, -1}, out_pipe[2] = {-1, -1}, err_pipe[2] = {-1, -1};
  int pty_master = -1, pty_slave = -1;
  // The flag closes these descriptors at execv; the copies made by dup2 do not carry it and stay
  // open.
  if (::pipe2(err_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  if (!options.stdin_is_null && ::pipe2(in_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");

  std::string out_file = options.stdout_file;
  if (options.stdout_kind == StdoutKind::kFile && out_file.empty()) {
    char templ[] = "/tmp/vox-stdout-XXXXXX";
    int fd = ::mkstemp(templ);
    if (fd < 0) throw std::runtime_error("mkstemp");
    ::close(fd);
    out_file = templ;
  }
  switch (options.stdout_kind) {
    case StdoutKind::kPipe:
    case StdoutKind::kClosedPipe:
      if (::pipe2(out_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
      if (options.stdout_kind == StdoutKind::kClosedPipe) CloseIf(out_pipe[0]);
      break;
    case StdoutKind::kTerminal: {
      if (::openpty(&pty_master, &pty_slave, nullptr, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty");
      // Raw mode stops the terminal from turning "\n" into "\r\n", so the captured bytes are those
      // the child wrote.
      termios raw;
      ::tcgetattr(pty_slave, &raw);
      ::cfmakeraw(&raw);
      ::tcsetattr(pty_slave, TCSANOW, &raw);
      ::fcntl(pty_master, F_SETFD, FD_CLOEXEC);
      break;
    }
    case StdoutKind::kFile:
      break;
  }

  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork");
  // An ignored signal stays ignored across execv, so the child takes the default action back
  // before it starts the program.
  if (pid == 0) {
    ::signal(SIGPIPE, SIG_DFL);
    // This comes before execv, so a relative `program` is looked up from the new directory.
    if (!options.cwd.empty() && ::chdir(options.cwd.c_str()) != 0) ::_exit(126);
    int in_fd = options.stdin_is_null ? ::open("/dev/null", O_RDONLY) : in_pipe[0];
    ::dup2(in_fd, 0);
    switch (options.stdout_kind) {
      case StdoutKind::kPipe:
      case StdoutKind::kClosedPipe:
        ::dup2(out_pipe[1], 1);
        break;
      case StdoutKind::kTerminal:
        ::dup2(pty_slave, 1);
        break;
      case StdoutKind::kFile: {
        int fd = ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, 1);
        break;
      }
    }
    ::dup2(err_pipe[1], 2);
    if (options.file_size_limit >= 0) {
      rlimit limit{static_cast<rlim_t>(options.file_size_limit),
                   static_cast<rlim_t>(options.file_size_limit)};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }

  // While the parent held a writing end itself, its reads would never see the end of the output.
  CloseIf(in_pipe[0]);
  CloseIf(out_pipe[1]);
  CloseIf(err_pipe[1]);
  CloseIf(pty_slave);

  RunResult result;
  size_t written = 0;
  if (in_pipe[1] >= 0 && options.stdin_data.empty()) CloseIf(in_pipe[1]);
  int out_fd = options.stdout_kind == StdoutKind::kTerminal ? pty_master : out_pipe[0];
  int err_fd = err_pipe[0];
  while (out_fd >= 0 || err_fd >= 0 || in_pipe[1] >= 0) {
    pollfd fds[3];
    nfds_t n = 0;
    if (out_fd >= 0) fds[n++] = {out_fd, POLLIN, 0};
    if (err_fd >= 0) fds[n++] = {err_fd, POLLIN, 0};
    if (in_pipe[1] >= 0) fds[n++] = {in_pipe[1], POLLOUT, 0};
    if (::poll(fds, n, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (nfds_t i = 0; i < n; ++i) {
      if (!fds[i].revents) continue;
      if (fds[i].fd == in_pipe[1]) {
        ssize_t w = ::write(in_pipe[1], options.stdin_data.data() + written,
                            options.stdin_data.size() - written);
        if (w > 0) written += static_cast<size_t>(w);
        // A write fails when the child has closed its input; the rest of the data is then dropped.
        // Closing the pipe after the last byte gives the child its end of file.
        if (w < 0 || written == options.stdin_data.size()) CloseIf(in_pipe[1]);
        continue;
      }
      char buffer[65536];
      ssize_t r = ::read(fds[i].fd, buffer, sizeof buffer);
      // A pipe ends with 0, a pseudo-terminal on Linux with the error EIO once its slave side is
      // closed; both count as the end.
      if (r <= 0) {
        if (fds[i].fd == out_fd)
          CloseIf(out_fd);
        else
          CloseIf(err_fd);
        continue;
      }
      (fds[i].fd == err_fd ? result.err : result.out).append(buffer, static_cast<size_t>(r));
    }
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // After a death by signal `exit_code` keeps its -1.
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  // Read only after waitpid, when the child has finished writing. A file named by the caller is
  // kept.
  if (options.stdout_kind == StdoutKind::kFile) {
    result.out = ReadFile(out_file);
    if (options.stdout_file.empty()) ::unlink(out_file.c_str());
  }
  return result;
}

}  // namespace vox::test
