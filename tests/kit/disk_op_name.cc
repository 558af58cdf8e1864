/*
 * Maps each DiskOp to its enumerator's name without the leading k, as a string literal that nobody
 * frees: kReadAt gives "ReadAt".
 */
#include "intercepting_disk.h"

namespace vox {

const char* DiskOpName(DiskOp op) {
  // There is no default case, so a compiler that checks enum switches can point out an enumerator
  // added without a name.
  switch (op) {
    case DiskOp::kOpenRead:
      return "OpenRead";
    case DiskOp::kCreateExclusive:
      return "CreateExclusive";
    case DiskOp::kRead:
      return "Read";
    case DiskOp::kReadAt:
      return "ReadAt";
    case DiskOp::kWrite:
      return "Write";
    case DiskOp::kClose:
      return "Close";
    case DiskOp::kStat:
      return "Stat";
    case DiskOp::kLinkStat:
      return "LinkStat";
    case DiskOp::kFdStat:
      return "FdStat";
    case DiskOp::kReadLink:
      return "ReadLink";
    case DiskOp::kListDirectory:
      return "ListDirectory";
    case DiskOp::kLink:
      return "Link";
    case DiskOp::kRename:
      return "Rename";
    case DiskOp::kUnlink:
      return "Unlink";
    case DiskOp::kChangeMode:
      return "ChangeMode";
    case DiskOp::kChangeOwner:
      return "ChangeOwner";
    case DiskOp::kAccess:
      return "Access";
    case DiskOp::kLock:
      return "Lock";
  }
  // Reached only by a value outside the enumerators.
  return "?";
}

}  // namespace vox
