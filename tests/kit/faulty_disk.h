// A Disk for tests: passes every operation to another Disk, counts them, and
// fails the ones it is told to fail. A failed operation is not passed on, so
// it has no effect; only a failed Close still releases the descriptor, as
// close(2) does whatever it reports (and tests that fail many closes do not
// run out of descriptors). IsTerminal is a question, not an operation: it is
// passed on and neither counted nor failed.
#pragma once

#include <functional>
#include <string>

#include "intercepting_disk.h"

namespace vox {

class FaultyDisk : public InterceptingDisk {
 public:
  explicit FaultyDisk(Disk& inner) : InterceptingDisk(inner) {}
  // Not copyable: `FaultyDisk outer(inner_faulty)` must wrap, never copy.
  FaultyDisk(const FaultyDisk&) = delete;
  FaultyDisk& operator=(const FaultyDisk&) = delete;

  // Fail the `nth` (1-based) operation counted from now on, of any kind, with `error`.
  void FailNth(uint64_t nth, int error);
  // Fail the `nth` (1-based) operation of kind `op` counted from now on.
  void FailNthOf(DiskOp op, uint64_t nth, int error);
  // Fail every operation for which `predicate(op, path)` is true. The path is
  // empty for operations on a descriptor; Link and Rename fail when the
  // predicate holds for either of their two paths.
  void FailWhen(std::function<bool(DiskOp, const std::string&)> predicate, int error);
  void Reset();

  uint64_t operations() const { return count_; }  // operations seen since construction or Reset
  bool fired() const { return fired_; }           // a planned failure happened

 private:
  // Counts the operation and returns the errno to fail it with, or 0.
  // Operations on two paths are checked against the predicate with each.
  int Intercept(const DiskCall& call) override;

  uint64_t count_ = 0;
  uint64_t fail_at_ = 0;  // absolute operation number to fail, 0 = none
  int nth_error_ = 0;
  DiskOp fail_kind_ = DiskOp::kOpenRead;
  uint64_t kind_count_ = 0;
  uint64_t kind_fail_at_ = 0;  // number within fail_kind_ to fail, 0 = none
  int kind_error_ = 0;
  std::function<bool(DiskOp, const std::string&)> predicate_;
  int predicate_error_ = 0;
  bool fired_ = false;
};

}  // namespace vox
