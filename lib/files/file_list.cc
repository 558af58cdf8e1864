#include "file_list.h"

#include <algorithm>
#include <cerrno>
#include <set>
#include <utility>

#include "paths.h"

namespace vox {
namespace {

// Errors that mean "there is nothing here", not "something is in the way".
bool IsAbsence(int error) { return error == ENOENT || error == ENOTDIR; }

// Byte order of the spellings with ASCII letters folded.
int CompareFolded(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(FoldAscii(a[i]));
    const auto y = static_cast<unsigned char>(FoldAscii(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool HasWildcard(std::string_view pattern) {
  return pattern.find_first_of("*?") != std::string_view::npos;
}

// The names of the directory last listed, kept while patterns that name it
// follow one another: a shell hands over one pattern per file.
class DirectoryListing {
 public:
  // Lists `dir` unless it is the one kept; 0 or the errno.
  int Get(Disk& disk, const std::string& dir) {
    if (kept_ && dir == dir_) return 0;
    kept_ = false;
    by_folded_.clear();
    const int error = disk.ListDirectory(dir.empty() ? "." : dir, &names_);
    if (error != 0) return error;
    std::sort(names_.begin(), names_.end());
    dir_ = dir;
    kept_ = true;
    return 0;
  }
  // In ascending byte order.
  const std::vector<std::string>& names() const { return names_; }
  // Appends the indices of the names equal to `name` with letters folded,
  // in ascending byte order.
  void FoldedMatches(std::string_view name, std::vector<uint32_t>* matches) {
    if (by_folded_.empty() && !names_.empty()) {
      by_folded_.resize(names_.size());
      for (uint32_t i = 0; i < by_folded_.size(); ++i) by_folded_[i] = i;
      // Stable: equal folded spellings stay in byte order.
      std::stable_sort(by_folded_.begin(), by_folded_.end(), [this](uint32_t a, uint32_t b) {
        return CompareFolded(names_[a], names_[b]) < 0;
      });
    }
    auto at = std::lower_bound(
        by_folded_.begin(), by_folded_.end(), name,
        [this](uint32_t i, std::string_view n) { return CompareFolded(names_[i], n) < 0; });
    for (; at != by_folded_.end() && CompareFolded(names_[*at], name) == 0; ++at)
      matches->push_back(*at);
  }

 private:
  bool kept_ = false;
  std::string dir_;
  std::vector<std::string> names_;
  std::vector<uint32_t> by_folded_;  // indices into names_, by folded spelling
};

// Appends the files of one pattern that are not in `seen` yet.
void ListPattern(Disk& disk, const std::string& pattern, ListFailures& reporter,
                 DirectoryListing* listing, std::set<FileId>* seen, std::vector<FileNode>* files) {
  const std::string normalized = NormalizeSeparators(pattern);
  const std::string_view dir = DirectoryPart(normalized);
  const std::string_view last = std::string_view(normalized).substr(dir.size());
  // The replacement is byte for byte, so the typed directory has the same length.
  const std::string typed_dir = pattern.substr(0, dir.size());
  if (last.empty()) return;  // names a directory, or nothing

  std::string resolved_dir;
  // A directory spelled otherwise on disk is only found by searching its parent.
  int error = ResolvePathChecked(disk, dir, &resolved_dir);
  if (error == 0) error = listing->Get(disk, resolved_dir);
  // A pattern without wildcards names one file: when there is none, that is
  // said, as for any name given that does not exist. A wildcard may match
  // nothing.
  const bool names_one = !HasWildcard(last);
  if (error != 0) {
    if (!IsAbsence(error))
      reporter.Fail(typed_dir.empty() ? "." : typed_dir, error);
    else if (names_one)
      reporter.Fail(pattern, ENOENT);
    return;
  }
  const std::vector<std::string>& names = listing->names();
  std::vector<uint32_t> matches;
  if (!names_one) {
    for (uint32_t i = 0; i < names.size(); ++i)
      if (MatchesWildcard(last, names[i])) matches.push_back(i);
  } else {
    // Without wildcards a pattern matches the names of its folded spelling.
    listing->FoldedMatches(last, &matches);
    if (matches.empty()) {
      // "." and ".." are not listed, yet they exist: a directory lists nothing.
      FileStatus status;
      const int stat_error = disk.Stat(resolved_dir + std::string(last), &status);
      if (IsAbsence(stat_error)) reporter.Fail(pattern, ENOENT);
      return;
    }
  }
  // Room for every match at once, growing by doubling all the same, so that
  // neither one pattern nor many make the list copy itself often.
  if (files->capacity() < files->size() + matches.size())
    files->reserve(std::max(files->size() + matches.size(), 2 * files->capacity()));
  for (const uint32_t i : matches) {
    const std::string& name = names[i];
    if (name.front() == '.') continue;
    std::string path = resolved_dir + name;
    FileStatus status;
    // Follows links: a link to a regular file is listed, a dangling one not.
    const int stat_error = disk.Stat(path, &status);
    if (stat_error != 0) {
      // A link loop is as good as a dangling link; anything else (no search
      // permission on the directory) would fail the file's open later.
      if (!IsAbsence(stat_error) && stat_error != ELOOP)
        reporter.Fail(typed_dir + name, stat_error);
      else if (names_one)
        reporter.Fail(typed_dir + name, stat_error);
      continue;
    }
    if (!status.is_regular) continue;
    // Once per file, not per name: a rewriter that met a file a second time
    // through a link would replace the backup of its content before the run.
    if (!seen->insert(status.id).second) continue;
    files->push_back(FileNode{typed_dir, name, std::move(path), status.id});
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

std::vector<FileNode> BuildFileList(Disk& disk, const std::vector<std::string>& patterns,
                                    ListFailures& reporter) {
  std::vector<FileNode> files;
  std::set<FileId> seen;
  DirectoryListing listing;
  for (const std::string& pattern : patterns)
    ListPattern(disk, pattern, reporter, &listing, &seen, &files);
  return files;
}

}  // namespace vox
