#include "safe_rewrite.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "failure.h"
#include "file_state.h"
#include "paths.h"
#include "process_setup.h"
#include "temp_registry.h"

namespace vox {
namespace {

constexpr int kMaxLinkHops = 40;        // as the kernel's own bound
constexpr int kMaxNameAttempts = 1000;  // unique names tried before giving up
constexpr int kMaxRestarts = 1000;      // sources replaced under the lock before giving up
constexpr size_t kCopyBufferSize = 64 * 1024;
constexpr size_t kCompareChunk = 64 * 1024;
std::string UniqueName(std::string_view dir) {
  static unsigned long counter = 0;
  // Asked once: the programs never fork.
  static const long pid = ProcessId();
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

// The writer's way to the temporary file: compares every byte written with the
// source at the same offset, until the first difference. The source's bytes
// come from the block its reader holds; only those the reader has moved past
// are read again, with ReadAt, which leaves the reading position of its lines
// alone. The temporary file is created only at the first difference, and the
// equal part before it copied then: a rewrite that changes nothing writes
// nothing. A source of one block is read once, changed or not.
class SourceRewrite::Comparison final : public ByteDestination {
 public:
  Comparison(SourceRewrite& rewrite, Fd source, uint64_t source_size)
      : disk_(rewrite.disk_), rewrite_(rewrite), source_(source), source_size_(source_size) {}

  // The temporary file may not exist yet.
  int Write(const char* data, size_t size) override {
    if (same_) {
      // A source that cannot be read back cannot be told unchanged: a failure.
      if (const int error = Compare(data, size); error != 0) return error;
      if (same_) {
        written_ += size;
        return 0;
      }
    }
    if (rewrite_.temp_fd_ < 0) {
      if (const int error = WriteEqualPart(); error != 0) return error;
    }
    written_ += size;
    return disk_.Write(rewrite_.temp_fd_, data, size);
  }

  // Everything written equals the source, or the source and the line end
  // that its last line lacked.
  bool Unchanged(LineEnd end) const {
    if (!same_ || offset_ < source_size_) return false;
    if (tail_.empty()) return true;
    if (source_size_ == 0 || last_ == kLineFeed) return false;
    return tail_ == LineEndText(end) || (end == LineEnd::kCrLf && last_ == kCarriageReturn &&
                                         tail_ == LineEndText(LineEnd::kLf));
  }

  // Creates the temporary file and puts into it what was written before the
  // first difference, which equals the source (and a line end beyond it).
  int WriteEqualPart() {
    // Only a source that is to change must be one the user may write.
    int error = rewrite_.disk_.Access(rewrite_.target_, {.write = true});
    // Removed since it was read: the other program meant it.
    if (error == ENOENT) return kChangedMeanwhile;
    if (error != 0) return error;
    // With the source's permission bits from the start: most often nothing
    // is to be set afterwards.
    error = rewrite_.CreateTemp(DirectoryPart(rewrite_.target_), rewrite_.original_.mode & 0777,
                                &rewrite_.temp_, &rewrite_.temp_slot_, &rewrite_.temp_fd_);
    if (error != 0) {
      rewrite_.temp_fd_ = -1;
      return error;
    }
    const uint64_t from_source = std::min(written_, source_size_);
    for (uint64_t at = 0; at < from_source;) {
      const size_t want = static_cast<size_t>(std::min<uint64_t>(kCompareChunk, from_source - at));
      std::string_view bytes;
      error = SourceBytes(at, want, &bytes);
      if (error != 0) return error;
      // Shorter than it was a moment ago.
      if (bytes.empty()) return kChangedMeanwhile;
      error = disk_.Write(rewrite_.temp_fd_, bytes.data(), bytes.size());
      if (error != 0) return error;
      at += bytes.size();
    }
    if (written_ > source_size_) return disk_.Write(rewrite_.temp_fd_, tail_.data(), tail_.size());
    return 0;
  }

 private:
  // Up to `want` bytes of the source from `offset`: from the block its reader
  // holds, else read again. Empty at the source's end.
  int SourceBytes(uint64_t offset, size_t want, std::string_view* bytes) {
    const std::string_view held = rewrite_.reader_->HeldFrom(offset);
    if (!held.empty()) {
      *bytes = held.substr(0, want);
      return 0;
    }
    if (buffer_ == nullptr) buffer_.reset(new char[kCompareChunk]);
    size_t got = 0;
    const int error =
        disk_.ReadAt(source_, buffer_.get(), std::min(want, kCompareChunk), offset, &got);
    *bytes = std::string_view(buffer_.get(), error == 0 ? got : 0);
    return error;
  }

  int Compare(const char* data, size_t size) {
    while (size > 0 && same_) {
      if (offset_ >= source_size_) {
        // Beyond the source's end only a line end may follow.
        if (tail_.size() + size > 2) {
          same_ = false;
        } else {
          tail_.append(data, size);
          offset_ += size;
        }
        return 0;
      }
      const size_t want =
          static_cast<size_t>(std::min<uint64_t>({size, kCompareChunk, source_size_ - offset_}));
      std::string_view bytes;
      if (const int error = SourceBytes(offset_, want, &bytes); error != 0) return error;
      const size_t got = bytes.size();
      if (got == 0) {
        // Shorter than it was: changed meanwhile, which the commit finds.
        same_ = false;
        return 0;
      }
      if (std::memcmp(bytes.data(), data, got) != 0) {
        same_ = false;
        return 0;
      }
      last_ = bytes[got - 1];
      offset_ += got;
      data += got;
      size -= got;
    }
    return 0;
  }

  Disk& disk_;
  SourceRewrite& rewrite_;
  Fd source_;
  uint64_t source_size_;
  uint64_t offset_ = 0;   // bytes compared so far
  uint64_t written_ = 0;  // bytes of the writes before the current one
  bool same_ = true;
  char last_ = 0;     // the last source byte compared
  std::string tail_;  // bytes written beyond the source's end
  std::unique_ptr<char[]> buffer_;
};

SourceRewrite::SourceRewrite(FoldedNames& names) : names_(names), disk_(names.disk()) {}

SourceRewrite::~SourceRewrite() { Abandon(); }

int SourceRewrite::Fail(const std::string& path, int error) {
  RemoveTemps();
  failed_path_ = path;
  return error;
}

int LocateSource(Disk& disk, const std::string& path, LocatedSource* source) {
  std::string current = path;
  for (int hops = 0;; ++hops) {
    int error = disk.LinkStat(current, &source->status);
    if (error != 0) return error;
    if (!source->status.is_symlink) break;
    if (hops == kMaxLinkHops) return ELOOP;
    std::string link;
    error = disk.ReadLink(current, &link);
    if (error != 0) return error;
    if (link.empty()) return ENOENT;
    // A relative target is relative to the directory that holds the link.
    current = link.front() == '/' ? link : std::string(DirectoryPart(current)) + link;
  }
  source->target = std::move(current);
  return 0;
}

int SourceRewrite::OpenLocked(bool* noted) {
  int error = disk_.OpenRead(target_, &source_fd_);
  if (error != 0) {
    source_fd_ = -1;
    return error;
  }
  error = disk_.Lock(source_fd_, false);
  if (error == EWOULDBLOCK) {
    if (!*noted && wait_note_) wait_note_();
    *noted = true;
    error = disk_.Lock(source_fd_, true);
  }
  // Where the file system has no locks, runs cannot take turns.
  if (error != 0 && error != ENOLCK) return error;
  // The name may have been given to another file before the lock was taken.
  FileStatus locked;
  error = disk_.FdStat(source_fd_, &locked);
  if (error != 0) return error;
  FileStatus now;
  error = disk_.LinkStat(target_, &now);
  if (error == 0 && !now.is_symlink && now.id == locked.id) {
    // The file as it is now, under the lock.
    original_ = now;
    return 0;
  }
  disk_.Close(source_fd_);
  source_fd_ = -1;
  return error == 0 || error == ENOENT ? kChangedMeanwhile : error;
}

int SourceRewrite::CreateTemp(std::string_view dir, uint32_t mode, std::string* name, int* slot,
                              Fd* fd) {
  for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
    std::string candidate = UniqueName(dir);
    // Created and registered as one step, so a signal cannot leave it behind.
    TerminationBlock block;
    const int error = disk_.CreateExclusive(candidate, mode, fd);
    if (error == EEXIST) continue;
    if (error != 0) return error;
    *name = std::move(candidate);
    *slot = RegisterTemp(*name);
    return 0;
  }
  return EEXIST;
}

std::string SourceRewrite::ShownName(const std::string& source_name) const {
  const bool the_source = failed_path_.empty() || failed_path_ == path_ || failed_path_ == target_;
  return the_source ? source_name : failed_path_;
}

// What a source must be before it is opened, and again once it is locked.
int SourceRewrite::CheckKind(const FileStatus& status) {
  if (status.is_directory) return EISDIR;
  // A device or FIFO is no source; opening one could block as well.
  if (!status.is_regular) return EINVAL;
  // The owner's write bit is the read-only attribute: it protects the file
  // from root as well.
  if ((status.mode & 0200) == 0) return EACCES;
  return 0;
}

int SourceRewrite::Begin(const std::string& path, const LocatedSource* located) {
  return Start(path, located, false);
}

int SourceRewrite::BeginListed(const std::string& path) { return Start(path, nullptr, true); }

int SourceRewrite::Start(const std::string& path, const LocatedSource* located, bool listed) {
  Abandon();
  failed_path_.clear();
  path_ = path;
  target_.clear();
  backup_.clear();
  original_ = FileStatus{};
  rewritten_ = FileStatus{};
  unchanged_ = false;

  // The status of the last name of the chain is the target's own. A listed
  // name led to a regular file when it was listed: it is opened as it is, and
  // what it is now is seen under the lock.
  LocatedSource found;
  bool known = true;  // found.status is what the name leads to
  if (located != nullptr) {
    found = *located;
  } else if (listed) {
    found.target = path;
    known = false;
  } else if (const int error = LocateSource(disk_, path, &found); error != 0) {
    return Fail(path, error);
  }
  bool noted = false;
  for (int restarts = 0;; ++restarts) {
    target_ = found.target;
    original_ = found.status;
    if (known) {
      if (const int error = CheckKind(original_); error != 0) return Fail(target_, error);
    }

    // An existing backup spelled differently is replaced under its own
    // spelling; a directory that cannot be searched would leave that spelling
    // unknown. The directory of a path given is resolved already; one that a
    // link leads to is not.
    const std::string backup_name = BackupName(target_);
    int error = target_ == path ? ResolveLastName(names_, backup_name, &backup_)
                                : ResolvePathChecked(names_, backup_name, &backup_);
    if (error != 0) return Fail(target_, error);
    // A source that is its own backup name could not keep its previous content.
    if (backup_ == target_) return Fail(target_, EINVAL);

    error = OpenLocked(&noted);
    // The file as it is under the lock.
    if (error == 0) error = CheckKind(original_);
    if (error == 0) break;
    if (error != kChangedMeanwhile || restarts == kMaxRestarts) return Fail(target_, error);
    // Another run has put a new file under the name meanwhile (or a link):
    // that one is the source now.
    error = LocateSource(disk_, path, &found);
    if (error != 0) return Fail(path, error);
    known = true;
  }

  reader_ = std::make_unique<LineReader>(disk_, source_fd_, LineCheck::kSource);
  // Its size under the lock: its end needs no read of its own. A source that
  // grows meanwhile is changed, which the commit finds.
  reader_->StopAt(original_.size);
  // The temporary file comes with the first byte that differs.
  comparison_ = std::make_unique<Comparison>(*this, source_fd_, original_.size);
  writer_ =
      std::make_unique<OutputFile>(*comparison_, reader_->line_end(), OutputFile::OnError::kRecord);
  return 0;
}

int SourceRewrite::Commit() {
  if (writer_ == nullptr) return Fail(target_, EINVAL);  // no Begin, or already ended
  // A read error ends the file early; its rest would be lost.
  int error = reader_->error();
  if (error != 0) return Fail(target_, error);
  error = writer_->Flush();
  if (error != 0) return Fail(target_, error);
  const LineEnd line_end = writer_->line_end();
  writer_.reset();
  if (comparison_->Unchanged(line_end)) {
    // Nothing to put in place, and nothing was created: the source, its
    // backup and their directory stay untouched.
    RemoveTemps();
    unchanged_ = true;
    rewritten_ = original_;
    return 0;
  }
  // A new content that is the source's beginning: only now does it differ.
  if (temp_fd_ < 0) {
    error = comparison_->WriteEqualPart();
    if (error != 0) return Fail(target_, error);
  }

  // The new file's identity, and the owner and mode it was created with:
  // each is set only where it differs from the source's. Without the
  // identity, a new file created as the last one in its directory was given
  // what that one was.
  const std::string_view dir = DirectoryPart(target_);
  const uint32_t requested = original_.mode & 0777;
  FileStatus given;
  if (!identity_wanted_ && names_.CreatedBefore(dir, requested, &given)) {
    rewritten_ = FileStatus{};
    rewritten_.is_regular = true;
    rewritten_.uid = given.uid;
    rewritten_.gid = given.gid;
    rewritten_.mode = given.mode;
  } else {
    error = disk_.FdStat(temp_fd_, &rewritten_);
    if (error != 0) return Fail(target_, error);
    names_.NoteCreated(dir, requested, rewritten_);
  }
  // Owner first: a change of owner may clear the set-id bits that the mode
  // then restores.
  const bool owner_differs = rewritten_.uid != original_.uid || rewritten_.gid != original_.gid;
  if (owner_differs) {
    error = disk_.ChangeOwner(temp_fd_, original_.uid, original_.gid);
    if (error == 0) {
      rewritten_.uid = original_.uid;
      rewritten_.gid = original_.gid;
    } else if (error != EPERM) {
      return Fail(target_, error);
    }
  }
  if (owner_differs || rewritten_.mode != original_.mode) {
    error = disk_.ChangeMode(temp_fd_, original_.mode);
    if (error != 0) return Fail(target_, error);
    rewritten_.mode = original_.mode;
  }
  error = disk_.Close(temp_fd_);
  temp_fd_ = -1;
  if (error != 0) return Fail(target_, error);
  if (!kReplacesOpenFiles) {
    reader_.reset();
    error = disk_.Close(source_fd_);
    source_fd_ = -1;
    if (error != 0) return Fail(target_, error);
  }

  TerminationBlock block;
  // The backup, and the one look at the source's name that finds a change by
  // another program: made after the backup's link, right before the renames,
  // so that it also sees a change that came while the backup was made.
  std::string concerned;
  error = BackUpChecked(&concerned);
  if (error != 0) return Fail(concerned, error);
  // The source under its name cannot be another name of the new file: the
  // check has just found there the file that was read.
  error = disk_.Rename(temp_, target_);
  // The backup already holds the previous content; so does the source.
  if (error != 0) return Fail(target_, error);
  UnregisterTemp(&temp_slot_);
  temp_.clear();
  // The source stays open until here where the system allows: its lock makes
  // other runs wait until the new content is in place. Whatever closing it
  // reports, that is done.
  reader_.reset();
  if (source_fd_ >= 0) disk_.Close(source_fd_);
  source_fd_ = -1;
  return 0;
}

int SourceRewrite::CheckSourceUnchanged(FileStatus* now) {
  const int error = disk_.LinkStat(target_, now);
  // Removed meanwhile is changed as well: the other program meant it.
  if (error == ENOENT) return kChangedMeanwhile;
  if (error != 0) return error;
  const bool same = !now->is_symlink && SameFileState(*now, original_);
  return same ? 0 : kChangedMeanwhile;
}

int SourceRewrite::BackUpChecked(std::string* concerned) {
  *concerned = target_;
  FileStatus now;
  // A failure before the look at the name: a source removed or replaced
  // meanwhile (a link to it fails then too) is that change; otherwise a
  // source that another program holds open is the file concerned.
  const auto backup_failure = [&](int error) -> int {
    if (CheckSourceUnchanged(&now) == kChangedMeanwhile) return kChangedMeanwhile;
    *concerned = error == kInUse ? target_ : backup_;
    return error;
  };
  // The link holds what the name held: only now can it be told that this is
  // the file that was read. If not, the new backup goes again, so that the
  // directory is as it was (where the name still holds that other file).
  const auto check_new_backup = [&] {
    const int changed = CheckSourceUnchanged(&now);
    if (changed != 0) {
      FileStatus linked;
      if (disk_.LinkStat(backup_, &linked) == 0 && linked.id == now.id) disk_.Unlink(backup_);
    }
    return changed;
  };
  int error = 0;
  // Where the directory's listing tells, the backup is not looked at first:
  // without one the link is tried at once (one made meanwhile is replaced as
  // any older one); an older one is replaced, and should it be another name
  // of the source, the rename does nothing and its temporary name goes.
  const FoldedNames::Known known = names_.Lookup(backup_);
  if (known == FoldedNames::Known::kAbsent) {
    error = disk_.Link(target_, backup_);
    if (error == 0) return check_new_backup();
    if (!(error == EEXIST || HardLinksUnsupported(error))) return backup_failure(error);
  } else if (known == FoldedNames::Known::kUnknown) {
    FileStatus existing;
    error = disk_.LinkStat(backup_, &existing);
    if (error != 0 && error != ENOENT) return backup_failure(error);
    // A backup that is another name of the source already holds its content;
    // renaming a link to it over it would do nothing and leave the link behind.
    if (error == 0 && existing.id == original_.id) return CheckSourceUnchanged(&now);
    if (error == ENOENT) {
      // No older backup to replace: the link is the backup. One made meanwhile
      // is replaced as any older one.
      error = disk_.Link(target_, backup_);
      if (error == 0) return check_new_backup();
      if (!(error == EEXIST || HardLinksUnsupported(error))) return backup_failure(error);
    }
  }
  // An older backup: the new one is made under a temporary name first and
  // checked there, so that a changed source leaves the older one alone.
  error = LinkTempBackup(error);
  if (error != 0) return backup_failure(error);
  error = CheckSourceUnchanged(&now);
  if (error != 0) return error;
  error = ReplaceOlderBackup();
  if (error != 0) *concerned = error == kInUse ? target_ : backup_;
  return error;
}

int SourceRewrite::LinkTempBackup(int error) {
  const std::string_view dir = DirectoryPart(target_);
  if (!HardLinksUnsupported(error)) error = EEXIST;
  for (int attempt = 0; attempt < kMaxNameAttempts && error == EEXIST; ++attempt) {
    std::string candidate = UniqueName(dir);
    error = disk_.Link(target_, candidate);
    if (error == 0) {
      temp_backup_ = std::move(candidate);
      temp_backup_slot_ = RegisterTemp(temp_backup_);
    }
  }
  if (HardLinksUnsupported(error)) error = CopySourceTo(dir);
  return error;
}

int SourceRewrite::ReplaceOlderBackup() {
  // Atomically replaces an older backup.
  int error = disk_.Rename(temp_backup_, backup_);
  if (error != 0) return error;
  // When the backup has become another name of the same file meanwhile (a
  // concurrent run made it), the rename succeeds and does nothing: the
  // temporary name is still there and goes now.
  FileStatus left;
  error = disk_.LinkStat(temp_backup_, &left);
  if (error == 0) error = disk_.Unlink(temp_backup_);
  if (error != 0 && error != ENOENT) return error;
  UnregisterTemp(&temp_backup_slot_);
  temp_backup_.clear();
  return 0;
}

int SourceRewrite::CopySourceTo(std::string_view dir) {
  Fd to = -1;
  int error = CreateTemp(dir, 0600, &temp_backup_, &temp_backup_slot_, &to);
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
  if (error == 0) error = disk_.ChangeMode(to, original_.mode);
  const int close_error = disk_.Close(to);
  return error != 0 ? error : close_error;
}

void SourceRewrite::RemoveTemps() {
  // The writer's last flush lands in the temporary file, which goes anyway.
  writer_.reset();
  comparison_.reset();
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
