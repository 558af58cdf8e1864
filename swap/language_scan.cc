#include "language_scan.h"

#include <memory>
#include <string>
#include <vector>

#include "failure.h"
#include "group_walk.h"
#include "line_group.h"
#include "line_reader.h"
#include "paths.h"
#include "scoped_fd.h"

namespace vox {
namespace {

enum class Found {
  kYes,
  kNo,
  kUnknown,
  kNotSwitched,  // a file the switch leaves as it is: refused, or with a line too long
};

// Looks for `tag` in the groups of one source, as the switch forms them.
Found ScanFile(Disk& disk, const std::string& path, std::string_view tag, LineGroup& group,
               bool* saw_group) {
  Fd fd = -1;
  if (disk.OpenRead(path, &fd) != 0) return Found::kUnknown;
  ScopedFd closing(disk, fd);
  LineReader reader(disk, fd, LineCheck::kSource);
  GroupWalk walk(reader, group, GroupRule::kAnnotated);
  WalkItem item;
  while ((item = walk.Next()) != WalkItem::kEnd && item != WalkItem::kTooLong) {
    if (item != WalkItem::kGroup && item != WalkItem::kOverflow) continue;
    *saw_group = true;
    if (group.FindTag(tag)) return Found::kYes;
    // The switch stops the run at a group it cannot hold.
    if (item == WalkItem::kOverflow)
      return SameTag(walk.entry().tag, tag) ? Found::kYes : Found::kNo;
  }
  // Cut short by what the switch refuses as well: it reports that and leaves
  // the file as it is, so its groups get no language either. A read error
  // may not come again.
  const int error = reader.error();
  if (item == WalkItem::kTooLong || error == kCrWithoutLf || error == kNulByte || error == kBareLf)
    return Found::kNotSwitched;
  if (error != 0) return Found::kUnknown;
  return Found::kNo;
}

}  // namespace

LanguageSeen SeekLanguage(Disk& disk, const FileList& files, size_t first, std::string_view tag) {
  tag = tag.substr(0, kTagCapacity);
  auto group = std::make_unique<LineGroup>();  // large: kept off the stack
  LanguageSeen seen;
  for (size_t i = first; i < files.size(); ++i) {
    const FileNode node = files[i];
    if (IsBackupName(node.name)) continue;
    bool file_has_group = false;
    switch (ScanFile(disk, node.path, tag, *group, &file_has_group)) {
      case Found::kYes:
        seen.found = true;
        return seen;
      case Found::kUnknown:
        seen.unknown = true;
        break;
      case Found::kNo:
        seen.saw_group = seen.saw_group || file_has_group;
        break;
      case Found::kNotSwitched:
        break;
    }
  }
  return seen;
}

}  // namespace vox
