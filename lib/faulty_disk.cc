/*
 * Each operation except IsTerminal first asks Check for an error and goes on to the inner disk
 * only when it gets 0. Three plans can be armed side by side: by overall number, by number within
 * one kind, and by predicate. When several match the same operation, the first nonzero error in
 * that order is returned. Plans stay until they are replaced or Reset clears them.
 */
#include "faulty_disk.h"

#include <utility>

namespace vox {

// Stored as an absolute number: with 5 operations counted, nth 2 sets fail_at_ to 7. An nth of 0
// disarms the plan.
void FaultyDisk::FailNth(uint64_t nth, int error) {
  fail_at_ = nth == 0 ? 0 : count_ + nth;
  nth_error_ = error;
}

// Restarting kind_count_ makes nth relative to this call. There is one such plan, so a second call
// replaces the first even for another kind.
void FaultyDisk::FailNthOf(DiskOp op, uint64_t nth, int error) {
  fail_kind_ = op;
  kind_count_ = 0;
  kind_fail_at_ = nth;
  kind_error_ = error;
}

// Unlike the numbered plans, this one is not used up by a failure; an empty function turns it off.
void FaultyDisk::FailWhen(std::function<bool(DiskOp, const std::string&)> predicate, int error) {
  predicate_ = std::move(predicate);
  predicate_error_ = error;
}

void FaultyDisk::Reset() {
  count_ = 0;
  fail_at_ = 0;
  nth_error_ = 0;
  kind_count_ = 0;
  kind_fail_at_ = 0;
  kind_error_ = 0;
  predicate_ = nullptr;
  predicate_error_ = 0;
  fired_ = false;
}

int FaultyDisk::Check(DiskOp op, const std::string& path, const std::string& other_path) {
  ++count_;
  int error = 0;
  // Counts only grow, so each planned number is met once.
  if (fail_at_ != 0 && count_ == fail_at_) error = nth_error_;
  // The kind is counted before the error test, so an operation that already fails by its overall
  // number still uses up its place. With FailNth(1) and FailNthOf(kRead, 1), the first read
  // returns the FailNth error and the second read passes.
  if (kind_fail_at_ != 0 && op == fail_kind_ && ++kind_count_ == kind_fail_at_ && error == 0)
    error = kind_error_;
  // Not asked once a numbered plan has supplied an error, so a predicate that keeps its own count
  // misses those operations.
  if (error == 0 && predicate_ &&
      (predicate_(op, path) || (!other_path.empty() && predicate_(op, other_path)))) {
    error = predicate_error_;
  }
  // Stays set until Reset, whatever succeeds later.
  if (error != 0) fired_ = true;
  return error;
}

int FaultyDisk::OpenRead(const std::string& path, Fd* fd) {
  if (int error = Check(DiskOp::kOpenRead, path)) return error;
  return inner_.OpenRead(path, fd);
}

int FaultyDisk::CreateExclusive(const std::string& path, mode_t mode, Fd* fd) {
  if (int error = Check(DiskOp::kCreateExclusive, path)) return error;
  return inner_.CreateExclusive(path, mode, fd);
}

int FaultyDisk::Read(Fd fd, char* buffer, size_t size, size_t* got) {
  if (int error = Check(DiskOp::kRead, {})) return error;
  return inner_.Read(fd, buffer, size, got);
}

int FaultyDisk::ReadAt(Fd fd, char* buffer, size_t size, uint64_t offset, size_t* got) {
  if (int error = Check(DiskOp::kReadAt, {})) return error;
  return inner_.ReadAt(fd, buffer, size, offset, got);
}

int FaultyDisk::Write(Fd fd, const char* data, size_t size) {
  if (int error = Check(DiskOp::kWrite, {})) return error;
  return inner_.Write(fd, data, size);
}

int FaultyDisk::Close(Fd fd) {
  if (int error = Check(DiskOp::kClose, {})) {
    // This result is dropped because the caller gets the planned error.
    inner_.Close(fd);
    return error;
  }
  return inner_.Close(fd);
}

int FaultyDisk::Stat(const std::string& path, FileStatus* status) {
  if (int error = Check(DiskOp::kStat, path)) return error;
  return inner_.Stat(path, status);
}

int FaultyDisk::LinkStat(const std::string& path, FileStatus* status) {
  if (int error = Check(DiskOp::kLinkStat, path)) return error;
  return inner_.LinkStat(path, status);
}

int FaultyDisk::FdStat(Fd fd, FileStatus* status) {
  if (int error = Check(DiskOp::kFdStat, {})) return error;
  return inner_.FdStat(fd, status);
}

int FaultyDisk::ReadLink(const std::string& path, std::string* target) {
  if (int error = Check(DiskOp::kReadLink, path)) return error;
  return inner_.ReadLink(path, target);
}

int FaultyDisk::ListDirectory(const std::string& dir, std::vector<std::string>* names) {
  if (int error = Check(DiskOp::kListDirectory, dir)) return error;
  return inner_.ListDirectory(dir, names);
}

int FaultyDisk::Link(const std::string& from, const std::string& to) {
  // One Check for both paths, so a link counts as a single operation.
  if (int error = Check(DiskOp::kLink, from, to)) return error;
  return inner_.Link(from, to);
}

int FaultyDisk::Rename(const std::string& from, const std::string& to) {
  if (int error = Check(DiskOp::kRename, from, to)) return error;
  return inner_.Rename(from, to);
}

int FaultyDisk::Unlink(const std::string& path) {
  if (int error = Check(DiskOp::kUnlink, path)) return error;
  return inner_.Unlink(path);
}

int FaultyDisk::ChangeMode(Fd fd, mode_t mode) {
  if (int error = Check(DiskOp::kChangeMode, {})) return error;
  return inner_.ChangeMode(fd, mode);
}

int FaultyDisk::ChangeOwner(Fd fd, uid_t uid, gid_t gid) {
  if (int error = Check(DiskOp::kChangeOwner, {})) return error;
  return inner_.ChangeOwner(fd, uid, gid);
}

int FaultyDisk::Access(const std::string& path, int how) {
  if (int error = Check(DiskOp::kAccess, path)) return error;
  return inner_.Access(path, how);
}

bool FaultyDisk::IsTerminal(Fd fd) { return inner_.IsTerminal(fd); }

}  // namespace vox
