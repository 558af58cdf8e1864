#include "language_scan.h"

#include <string>
#include <vector>

#include "failure.h"
#include "line_group.h"
#include "line_reader.h"
#include "paths.h"
#include "scoped_fd.h"
#include "source_line.h"

namespace vox {
namespace {

enum class Found {
  kYes,
  kNo,
  kUnknown,
  kNotSwitched,  // a file the switch leaves as it is: refused, or with a line too long
};

// The switcher's group rule, keeping only the tags of the group in hand.
Found ScanFile(Disk& disk, const std::string& path, std::string_view tag, bool* saw_group) {
  Fd fd = -1;
  if (disk.OpenRead(path, &fd) != 0) return Found::kUnknown;
  ScopedFd closing(disk, fd);
  LineReader reader(disk, fd, LineCheck::kSource);
  std::vector<LanguageTag> group;  // the tags of the group in hand
  LineEntry entry;
  entry.ReserveForLongestLine();
  ReadResult result;
  std::string_view line;
  size_t last_ampersand = 0;
  while ((result = reader.ReadLine(&line, '&', &last_ampersand)) == ReadResult::kLine) {
    const size_t last_pair = LastAmpersandPair(line, last_ampersand);
    if (last_pair == std::string_view::npos) {
      group.clear();
      continue;
    }
    MakeLineEntry(line, last_pair, &entry);
    if (entry.tag.empty() || SameTag(entry.tag, kNeutralTag)) {
      group.clear();
      continue;
    }
    bool repeated = false;
    for (const LanguageTag& t : group) repeated = repeated || SameTag(t, entry.tag);
    if (!entry.commented || group.empty() || repeated) {
      group.clear();
      // A commented line that continues no group stands alone.
      if (entry.commented) continue;
    }
    if (SameTag(entry.tag, tag)) return Found::kYes;
    group.emplace_back(entry.tag);
    *saw_group = true;
  }
  // Cut short by what the switch refuses as well: it reports that and leaves
  // the file as it is, so its groups get no language either. A read error
  // may not come again.
  const int error = reader.error();
  if (result == ReadResult::kTooLong || error == kCrWithoutLf || error == kNulByte ||
      error == kBareLf)
    return Found::kNotSwitched;
  if (error != 0) return Found::kUnknown;
  return Found::kNo;
}

}  // namespace

bool LanguageMayStandInAGroup(Disk& disk, const std::vector<FileNode>& files,
                              std::string_view tag) {
  tag = tag.substr(0, kTagCapacity);
  bool unknown = false;
  bool saw_group = false;
  for (const FileNode& node : files) {
    if (IsBackupName(node.name)) continue;
    bool file_has_group = false;
    switch (ScanFile(disk, node.path, tag, &file_has_group)) {
      case Found::kYes:
        return true;
      case Found::kUnknown:
        unknown = true;
        break;
      case Found::kNo:
        saw_group = saw_group || file_has_group;
        break;
      case Found::kNotSwitched:
        break;
    }
  }
  // Without any group, no language is added anywhere.
  return unknown || !saw_group;
}

}  // namespace vox
