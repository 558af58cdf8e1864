/*
 * Three independent plans, by overall number, by number within a kind and by predicate, are tried
 * in that order, and the first nonzero error wins.
 */
#include "faulty_disk.h"

#include <utility>

namespace vox {

void FaultyDisk::FailNth(uint64_t nth, int error) {
  // Relative to the operations already seen: with count_ at 5, an nth of 2 gives 7.
  fail_at_ = nth == 0 ? 0 : count_ + nth;
  nth_error_ = error;
}

void FaultyDisk::FailNthOf(DiskOp op, uint64_t nth, int error) {
  fail_kind_ = op;
  kind_count_ = 0;
  kind_fail_at_ = nth;
  kind_error_ = error;
}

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

int FaultyDisk::Intercept(const DiskCall& call) {
  const DiskOp op = call.op;
  ++count_;
  int error = 0;
  // Counts only grow, so each planned number is met once.
  if (fail_at_ != 0 && count_ == fail_at_) error = nth_error_;
  // The kind is counted before error is tested, so an operation that FailNth already failed still
  // uses up its number.
  if (kind_fail_at_ != 0 && op == fail_kind_ && ++kind_count_ == kind_fail_at_ && error == 0)
    error = kind_error_;
  if (error == 0 && predicate_ &&
      (predicate_(op, call.path) ||
       (!call.other_path.empty() && predicate_(op, call.other_path)))) {
    error = predicate_error_;
  }
  if (error != 0) fired_ = true;
  return error;
}

}  // namespace vox
