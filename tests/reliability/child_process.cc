/*
 * Forks and execs a program, then collects its end and peak memory with wait4. The constructor
 * prepares the arguments and forks; in the child, ExecChild sets up signals, limits, directory and
 * standard streams and does not return. The parent's calls share pid_ and reaped_: Wait reaps once
 * and keeps the result in end_, after which neither Signal nor the destructor sends anything to
 * that pid.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace vox::reliability {
namespace {

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void ExecChild(const char* program, char* const* argv, const char* cwd,
                            const char* out_file, const char* err_file) {
  // A fresh signal state: the test process may ignore or block some.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // An ignored signal stays ignored across exec, so each is put back to its default here.
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ}) signal(s, SIG_DFL);
  // A SIGQUIT must not leave a core file in the tree under test.
  const rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  // Failed set-up exits with 126 and a failed exec with 127; Wait reports both as ordinary exit
  // codes.
  if (cwd[0] != '\0' && chdir(cwd) != 0) _exit(126);
  const int in = open("/dev/null", O_RDONLY);
  const int flags = O_WRONLY | O_CREAT | O_TRUNC;
  // Opened after the chdir, so a relative file name is resolved against cwd.
  const int out = out_file[0] != '\0' ? open(out_file, flags, 0644) : open("/dev/null", O_WRONLY);
  const int err = err_file[0] != '\0' ? open(err_file, flags, 0644) : open("/dev/null", O_WRONLY);
  if (in < 0 || out < 0 || err < 0) _exit(126);
  dup2(in, 0);
  dup2(out, 1);
  dup2(err, 2);
  execv(program, argv);
  _exit(127);
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::string& cwd, const std::string& out_file,
                           const std::string& err_file) {
  // Built before the fork, since allocating is not async-signal-safe. The pointers borrow from
  // program and args, and execv needs the null at the end.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork");
  if (pid_ == 0)
    ExecChild(program.c_str(), argv.data(), cwd.c_str(), out_file.c_str(), err_file.c_str());
}

ChildProcess::~ChildProcess() {
  if (!reaped_) {
    ::kill(pid_, SIGKILL);
    Wait();
  }
}

void ChildProcess::Signal(int signal_number) {
  // Once reaped, the pid may belong to another process.
  if (!reaped_) ::kill(pid_, signal_number);
}

ChildEnd ChildProcess::Wait() {
  if (reaped_) return end_;
  int status = 0;
  rusage usage{};
  // Without WUNTRACED a merely stopped child does not end the wait; an interrupted call is
  // repeated.
  while (::wait4(pid_, &status, 0, &usage) < 0) {
    if (errno != EINTR) throw std::runtime_error("wait4");
  }
  reaped_ = true;
  if (WIFEXITED(status)) end_.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) end_.signal = WTERMSIG(status);
  end_.max_rss_kib = usage.ru_maxrss;
  return end_;
}

ChildEnd RunToEnd(const std::string& program, const std::vector<std::string>& args,
                  const std::string& cwd, const std::string& out_file,
                  const std::string& err_file) {
  ChildProcess child(program, args, cwd, out_file, err_file);
  return child.Wait();
}

long long MonotonicMicros() {
  timespec now;
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

void SleepMicros(long long micros) {
  if (micros <= 0) return;
  // 1500000 becomes 1 s and 500000000 ns. An interrupted nanosleep writes the remaining time back
  // into wait, so the loop sleeps only the rest.
  timespec wait{static_cast<time_t>(micros / 1000000), static_cast<long>(micros % 1000000) * 1000};
  while (::nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

}  // namespace vox::reliability
