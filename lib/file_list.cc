#include "file_list.h"

#include <algorithm>
#include <cerrno>
#include <set>
#include <utility>

#include "paths.h"
#include "reporter.h"

namespace vox {
namespace {

bool SameFoldingAscii(char a, char b) {
  const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return fold(a) == fold(b);
}

// Errors that mean "there is nothing here", not "something is in the way".
bool IsAbsence(int error) { return error == ENOENT || error == ENOTDIR; }

// A file as the system knows it, whatever name or link reaches it.
using FileIdentity = std::pair<uint64_t, uint64_t>;  // device, inode

// Appends the files of one pattern that are not in `seen` yet.
void ListPattern(Disk& disk, const std::string& pattern, Reporter& reporter,
                 std::set<FileIdentity>* seen, std::vector<FileNode>* files) {
  const std::string normalized = NormalizeSeparators(pattern);
  const std::string_view dir = DirectoryPart(normalized);
  const std::string_view last = std::string_view(normalized).substr(dir.size());
  // The replacement is byte for byte, so the typed directory has the same length.
  const std::string typed_dir = pattern.substr(0, dir.size());
  if (last.empty()) return;  // names a directory, or nothing

  std::string resolved_dir;
  // A directory spelled otherwise on disk is only found by searching its parent.
  int error = ResolvePathChecked(disk, dir, &resolved_dir);
  std::vector<std::string> names;
  if (error == 0) error = disk.ListDirectory(resolved_dir.empty() ? "." : resolved_dir, &names);
  if (error != 0) {
    if (!IsAbsence(error)) reporter.Fail(typed_dir.empty() ? "." : typed_dir, error);
    return;
  }
  std::sort(names.begin(), names.end());
  for (std::string& name : names) {
    if (name.front() == '.' || !MatchesWildcard(last, name)) continue;
    std::string path = resolved_dir + name;
    FileStatus status;
    // Follows links: a link to a regular file is listed, a dangling one not.
    const int stat_error = disk.Stat(path, &status);
    if (stat_error != 0) {
      // A link loop is as good as a dangling link; anything else (no search
      // permission on the directory) would fail the file's open later.
      if (!IsAbsence(stat_error) && stat_error != ELOOP)
        reporter.Fail(typed_dir + name, stat_error);
      continue;
    }
    if (!status.is_regular) continue;
    // Once per file, not per name: a rewriter that met a file a second time
    // through a link would replace the backup of its content before the run.
    const FileIdentity identity{static_cast<uint64_t>(status.device), status.inode};
    if (!seen->insert(identity).second) continue;
    files->push_back(FileNode{typed_dir, std::move(name), std::move(path)});
  }
}

}  // namespace

bool MatchesWildcard(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*") return true;
  size_t p = 0;
  size_t n = 0;
  size_t star = std::string_view::npos;  // position of the last "*" met
  size_t resume = 0;                     // where that "*" tries its next run
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || SameFoldingAscii(pattern[p], name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      // Let the last "*" take one more character and try again.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::vector<FileNode> BuildFileList(Disk& disk, const std::vector<std::string>& patterns,
                                    Reporter& reporter) {
  std::vector<FileNode> files;
  std::set<FileIdentity> seen;
  for (const std::string& pattern : patterns) ListPattern(disk, pattern, reporter, &seen, &files);
  return files;
}

}  // namespace vox
