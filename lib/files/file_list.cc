#include "file_list.h"

#include <algorithm>
#include <cerrno>
#include <set>
#include <utility>

#include "failure.h"
#include "paths.h"

namespace vox {
namespace {

bool HasWildcard(std::string_view pattern) {
  return pattern.find_first_of("*?") != std::string_view::npos;
}

// Appends the files of one pattern that are not in `seen` yet.
void ListPattern(FoldedNames& listing, const std::string& pattern, ListFailures& reporter,
                 std::set<FileId>* seen, std::vector<FileNode>* files) {
  Disk& disk = listing.disk();
  const std::string normalized = NormalizeSeparators(pattern);
  const std::string_view dir = DirectoryPart(normalized);
  std::string_view last = std::string_view(normalized).substr(dir.size());
  // The replacement is byte for byte, so the typed directory has the same length.
  const std::string typed_dir = pattern.substr(0, dir.size());
  // A separator at the end names a directory as such, or nothing.
  if (last.empty()) return;
  const bool names_one = !HasWildcard(last);
  // A name given as it is names the file the system opens under it.
  if (names_one) last = SystemComponentName(last);

  std::string resolved_dir;
  // A directory spelled otherwise on disk is only found by searching its parent.
  int error = ResolvePathChecked(listing, dir, &resolved_dir);
  // Patterns that name one directory one after another (a shell hands over
  // one pattern per file) share its one listing.
  if (error == 0) error = listing.List(resolved_dir);
  // A pattern without wildcards names one file: when there is none, that is
  // said, as for any name given that does not exist. A wildcard may match
  // nothing.
  if (error != 0) {
    if (!IsAbsence(error))
      reporter.Fail(typed_dir.empty() ? "." : typed_dir, error);
    else if (names_one)
      reporter.Fail(pattern, ENOENT);
    return;
  }
  std::vector<std::string_view> matches;
  if (!names_one) {
    listing.Sorted(&matches);
    std::erase_if(matches, [last](std::string_view name) { return !MatchesWildcard(last, name); });
  } else {
    // Without wildcards a pattern matches the names of its folded spelling.
    listing.Matches(last, &matches);
    if (matches.empty()) {
      // "." and ".." are not listed, yet they exist: a directory lists nothing.
      FileStatus status;
      const int stat_error = disk.Stat(resolved_dir + std::string(last), &status);
      if (IsAbsence(stat_error)) reporter.Fail(pattern, ENOENT);
      if (stat_error == 0 && status.is_directory) reporter.Fail(pattern, EISDIR);
      return;
    }
  }
  // Room for every match at once, growing by doubling all the same, so that
  // neither one pattern nor many make the list copy itself often.
  if (files->capacity() < files->size() + matches.size())
    files->reserve(std::max(files->size() + matches.size(), 2 * files->capacity()));
  for (const std::string_view name : matches) {
    if (name.front() == '.') continue;
    std::string path = resolved_dir;
    path += name;
    FileStatus status;
    // Follows links: a link to a regular file is listed, a dangling one not.
    const int stat_error = disk.Stat(path, &status);
    if (stat_error != 0) {
      // A link loop is as good as a dangling link; anything else (no search
      // permission on the directory) would fail the file's open later.
      if (!IsAbsence(stat_error) && stat_error != ELOOP)
        reporter.Fail(typed_dir + std::string(name), stat_error);
      else if (names_one)
        reporter.Fail(typed_dir + std::string(name), stat_error);
      continue;
    }
    // A name given as it is that leads to no file to read is said, as one
    // that leads nowhere; a wildcard passes such names in silence.
    if (!status.is_regular) {
      if (names_one)
        reporter.Fail(typed_dir + std::string(name),
                      status.is_directory ? EISDIR : kNotRegularFile);
      continue;
    }
    // Once per file, not per name: a rewriter that met a file a second time
    // through a link would replace the backup of its content before the run.
    if (!seen->insert(status.id).second) {
      // Listed by a wildcard before, named now: it counts as named.
      if (names_one) {
        const auto listed =
            std::find_if(files->begin(), files->end(),
                         [&status](const FileNode& node) { return node.id == status.id; });
        if (listed != files->end()) listed->named = true;
      }
      continue;
    }
    files->push_back(FileNode{typed_dir, std::string(name), std::move(path), status.id, names_one});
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
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || FoldAscii(pattern[p]) == FoldAscii(name[n]))) {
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

std::vector<FileNode> BuildFileList(FoldedNames& names, const std::vector<std::string>& patterns,
                                    ListFailures& reporter) {
  std::vector<FileNode> files;
  std::set<FileId> seen;
  for (const std::string& pattern : patterns) ListPattern(names, pattern, reporter, &seen, &files);
  return files;
}

}  // namespace vox
