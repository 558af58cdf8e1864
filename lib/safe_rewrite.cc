#include "safe_rewrite.h"

#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "paths.h"

namespace vox {
namespace {

constexpr int kMaxLinkHops = 40;        // as the kernel's own bound
constexpr int kMaxNameAttempts = 1000;  // unique names tried before giving up
constexpr size_t kCopyBufferSize = 64 * 1024;
constexpr int kTerminationSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The temporary files in existence, for the signal handler. Fixed buffers
// and a flag per slot: the handler reads them without locks or allocation.
constexpr int kSlots = 4;
char temp_paths[kSlots][PATH_MAX + 1];
volatile sig_atomic_t temp_in_use[kSlots];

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

extern "C" void RemoveTempsAndReraise(int signal_number) {
  for (int i = 0; i < kSlots; ++i)
    if (temp_in_use[i]) ::unlink(temp_paths[i]);
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(signal_number, &default_action, nullptr);
  // Still blocked inside the handler; delivered, with the default action,
  // as the handler returns.
  raise(signal_number);
}

sigset_t TerminationSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : kTerminationSignals) sigaddset(&set, s);
  return set;
}

// Holds the termination signals back for its lifetime; one that arrives
// meanwhile is delivered when the block ends.
class TerminationBlock {
 public:
  TerminationBlock() {
    const sigset_t set = TerminationSet();
    sigprocmask(SIG_BLOCK, &set, &previous_);
  }
  ~TerminationBlock() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  TerminationBlock(const TerminationBlock&) = delete;
  TerminationBlock& operator=(const TerminationBlock&) = delete;

 private:
  sigset_t previous_;
};

std::string UniqueName(std::string_view dir) {
  static unsigned long counter = 0;
  // Asked once: the programs never fork.
  static const long pid = static_cast<long>(getpid());
  std::string name(dir);
  name += kTempPrefix;
  name += std::to_string(pid);
  name += '-';
  name += std::to_string(++counter);
  return name;
}

// Link errors that mean "this file system has no hard links here".
bool HardLinksUnsupported(int error) {
  return error == EPERM || error == EXDEV || error == EMLINK || error == ENOTSUP ||
         error == EOPNOTSUPP || error == ENOSYS;
}

}  // namespace

void InstallRewriteSignalCleanup() {
  for (int s : kTerminationSignals) {
    struct sigaction current {};
    if (sigaction(s, nullptr, &current) != 0) continue;
    // A signal ignored from the start (nohup) stays ignored.
    if (current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = RemoveTempsAndReraise;
    action.sa_mask = TerminationSet();
    sigaction(s, &action, nullptr);
  }
}

SourceRewrite::SourceRewrite(Disk& disk) : disk_(disk) {}

SourceRewrite::~SourceRewrite() { Abandon(); }

int SourceRewrite::Fail(const std::string& path, int error) {
  RemoveTemps();
  failed_path_ = path;
  return error;
}

int SourceRewrite::FollowLinks(const std::string& path, std::string* target, FileStatus* status) {
  std::string current = path;
  for (int hops = 0;; ++hops) {
    int error = disk_.LinkStat(current, status);
    if (error != 0) return error;
    if (!status->is_symlink) break;
    if (hops == kMaxLinkHops) return ELOOP;
    std::string link;
    error = disk_.ReadLink(current, &link);
    if (error != 0) return error;
    if (link.empty()) return ENOENT;
    // A relative target is relative to the directory that holds the link.
    current = link.front() == '/' ? link : std::string(DirectoryPart(current)) + link;
  }
  *target = std::move(current);
  return 0;
}

int SourceRewrite::CreateTemp(std::string_view dir, std::string* name, int* slot, Fd* fd) {
  for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
    std::string candidate = UniqueName(dir);
    // Created and registered as one step, so a signal cannot leave it behind.
    TerminationBlock block;
    const int error = disk_.CreateExclusive(candidate, 0600, fd);
    if (error == EEXIST) continue;
    if (error != 0) return error;
    *name = std::move(candidate);
    *slot = RegisterTemp(*name);
    return 0;
  }
  return EEXIST;
}

int SourceRewrite::Begin(const std::string& path) {
  Abandon();
  failed_path_.clear();
  target_.clear();
  backup_.clear();
  original_ = FileStatus{};
  rewritten_ = FileStatus{};

  // The status of the last name of the chain is the target's own.
  int error = FollowLinks(path, &target_, &original_);
  if (error != 0) return Fail(path, error);
  if (original_.is_directory) return Fail(target_, EISDIR);
  // A device or FIFO is no source; opening one could block as well.
  if (!original_.is_regular) return Fail(target_, EINVAL);
  // The owner's write bit is the read-only attribute: it protects the file
  // from root as well.
  if ((original_.mode & S_IWUSR) == 0) return Fail(target_, EACCES);
  error = disk_.Access(target_, W_OK);
  if (error != 0) return Fail(target_, error);

  // An existing backup spelled differently is replaced under its own spelling;
  // a directory that cannot be searched would leave that spelling unknown.
  error = ResolvePathChecked(disk_, BackupName(target_), &backup_);
  if (error != 0) return Fail(target_, error);
  // A source that is its own backup name could not keep its previous content.
  if (backup_ == target_) return Fail(target_, EINVAL);

  error = disk_.OpenRead(target_, &source_fd_);
  if (error != 0) {
    source_fd_ = -1;
    return Fail(target_, error);
  }
  reader_ = std::make_unique<LineReader>(disk_, source_fd_);
  error = CreateTemp(DirectoryPart(target_), &temp_, &temp_slot_, &temp_fd_);
  if (error != 0) {
    temp_fd_ = -1;
    return Fail(target_, error);
  }
  writer_ = std::make_unique<OutputFile>(disk_, temp_fd_, reader_->line_end(),
                                         OutputFile::OnError::kRecord);
  return 0;
}

int SourceRewrite::Commit() {
  if (writer_ == nullptr) return Fail(target_, EINVAL);  // no Begin, or already ended
  // A read error ends the file early; its rest would be lost.
  int error = reader_->error();
  if (error != 0) return Fail(target_, error);
  error = writer_->Flush();
  if (error != 0) return Fail(target_, error);
  writer_.reset();

  // Owner first: a change of owner may clear the set-id bits that the mode
  // then restores.
  error = disk_.ChangeOwner(temp_fd_, original_.uid, original_.gid);
  if (error != 0 && error != EPERM) return Fail(target_, error);
  error = disk_.ChangeMode(temp_fd_, original_.mode & 07777);
  if (error != 0) return Fail(target_, error);
  error = disk_.FdStat(temp_fd_, &rewritten_);
  if (error != 0) return Fail(target_, error);
  error = disk_.Close(temp_fd_);
  temp_fd_ = -1;
  if (error != 0) return Fail(target_, error);
  reader_.reset();
  error = disk_.Close(source_fd_);
  source_fd_ = -1;
  if (error != 0) return Fail(target_, error);

  TerminationBlock block;
  error = ReplaceBackup();
  if (error != 0) return Fail(backup_, error);
  error = disk_.Rename(temp_, target_);
  // The backup already holds the previous content; so does the source.
  if (error != 0) return Fail(target_, error);
  UnregisterTemp(&temp_slot_);
  temp_.clear();
  return 0;
}

int SourceRewrite::ReplaceBackup() {
  FileStatus existing;
  int error = disk_.LinkStat(backup_, &existing);
  if (error != 0 && error != ENOENT) return error;
  // A backup that is another name of the source already holds its content;
  // renaming a link to it over it would do nothing and leave the link behind.
  if (error == 0 && existing.device == original_.device && existing.inode == original_.inode)
    return 0;

  const std::string_view dir = DirectoryPart(target_);
  error = EEXIST;
  for (int attempt = 0; attempt < kMaxNameAttempts && error == EEXIST; ++attempt) {
    std::string candidate = UniqueName(dir);
    error = disk_.Link(target_, candidate);
    if (error == 0) {
      temp_backup_ = std::move(candidate);
      temp_backup_slot_ = RegisterTemp(temp_backup_);
    }
  }
  if (HardLinksUnsupported(error)) error = CopySourceTo(dir);
  if (error != 0) return error;
  // Atomically replaces an older backup.
  error = disk_.Rename(temp_backup_, backup_);
  if (error != 0) return error;
  UnregisterTemp(&temp_backup_slot_);
  temp_backup_.clear();
  return 0;
}

int SourceRewrite::CopySourceTo(std::string_view dir) {
  Fd to = -1;
  int error = CreateTemp(dir, &temp_backup_, &temp_backup_slot_, &to);
  if (error != 0) return error;
  Fd from = -1;
  error = disk_.OpenRead(target_, &from);
  if (error == 0) {
    std::unique_ptr<char[]> buffer(new char[kCopyBufferSize]);
    for (;;) {
      size_t got = 0;
      error = disk_.Read(from, buffer.get(), kCopyBufferSize, &got);
      if (error != 0 || got == 0) break;
      error = disk_.Write(to, buffer.get(), got);
      if (error != 0) break;
    }
    const int close_error = disk_.Close(from);
    if (error == 0) error = close_error;
  }
  if (error == 0) {
    error = disk_.ChangeOwner(to, original_.uid, original_.gid);
    if (error == EPERM) error = 0;
  }
  if (error == 0) error = disk_.ChangeMode(to, original_.mode & 07777);
  const int close_error = disk_.Close(to);
  return error != 0 ? error : close_error;
}

void SourceRewrite::RemoveTemps() {
  // The writer's last flush lands in the temporary file, which goes anyway.
  writer_.reset();
  if (temp_fd_ >= 0) disk_.Close(temp_fd_);
  temp_fd_ = -1;
  if (!temp_.empty()) disk_.Unlink(temp_);
  UnregisterTemp(&temp_slot_);
  temp_.clear();
  if (!temp_backup_.empty()) disk_.Unlink(temp_backup_);
  UnregisterTemp(&temp_backup_slot_);
  temp_backup_.clear();
  reader_.reset();
  if (source_fd_ >= 0) disk_.Close(source_fd_);
  source_fd_ = -1;
}

void SourceRewrite::Abandon() { RemoveTemps(); }

}  // namespace vox
