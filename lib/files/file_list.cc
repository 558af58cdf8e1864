#include "file_list.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

#include "failure.h"
#include "paths.h"

namespace vox {
namespace {

bool HasWildcard(std::string_view pattern) {
  return pattern.find_first_of("*?") != std::string_view::npos;
}

// Appends the files of one pattern.
void ListPattern(FoldedNames& listing, const std::string& pattern, ListFailures& reporter,
                 FileList* files) {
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
  // Handles of the listing's names, four bytes each, or the names themselves.
  std::vector<uint32_t> handles;
  std::vector<std::string_view> matches;
  if (!names_one) {
    listing.SortedHandles(&handles);
    std::erase_if(handles,
                  [&](uint32_t handle) { return !MatchesWildcard(last, listing.Name(handle)); });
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
  const size_t count = names_one ? matches.size() : handles.size();
  size_t bytes = 0;
  for (size_t i = 0; i < count; ++i)
    bytes += (names_one ? matches[i] : listing.Name(handles[i])).size();
  files->Reserve(count, bytes);
  for (size_t i = 0; i < count; ++i) {
    const std::string_view name = names_one ? matches[i] : listing.Name(handles[i]);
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
    files->Add(typed_dir, resolved_dir, name, status.id, names_one);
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

FileNode FileList::operator[](size_t i) const {
  const Group& group = groups_[GroupOf(i)];
  FileNode node;
  node.pattern_dir = group.typed_dir;
  node.name = names_.substr(NameBegin(i), entries_[i].name_end - NameBegin(i));
  node.path = group.resolved_dir;
  node.path += node.name;
  node.id = FileId{group.volume, entries_[i].index};
  node.named = (entries_[i].group & kNamed) != 0;
  node.index = i;
  return node;
}

void FileList::Reserve(size_t count, size_t bytes) {
  // Growing by doubling all the same, so that neither one pattern nor many
  // make the list copy itself often.
  if (entries_.capacity() < entries_.size() + count)
    entries_.reserve(std::max(entries_.size() + count, 2 * entries_.capacity()));
  if (names_.capacity() < names_.size() + bytes)
    names_.reserve(std::max(names_.size() + bytes, 2 * names_.capacity()));
}

void FileList::Add(std::string_view typed_dir, std::string_view resolved_dir, std::string_view name,
                   FileId id, bool named) {
  if (groups_.empty() || groups_.back().typed_dir != typed_dir ||
      groups_.back().resolved_dir != resolved_dir || groups_.back().volume != id.volume)
    groups_.push_back(Group{std::string(typed_dir), std::string(resolved_dir), id.volume});
  if (names_.size() + name.size() > UINT32_MAX || groups_.size() > kNamed) throw std::bad_alloc();
  names_ += name;
  const uint32_t group = static_cast<uint32_t>(groups_.size() - 1) | (named ? kNamed : 0);
  entries_.push_back(Entry{static_cast<uint32_t>(names_.size()), group, id.index});
}

void FileList::KeepFirstOfEach() {
  // The places in the order of their ids, the list's order within one id.
  std::vector<uint32_t> order(entries_.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [this](uint32_t a, uint32_t b) { return id(a) < id(b); });
  std::vector<bool> repeated(entries_.size());
  bool any = false;
  for (size_t run = 0; run < order.size();) {
    size_t next = run + 1;
    for (; next < order.size() && id(order[next]) == id(order[run]); ++next) {
      repeated[order[next]] = true;
      any = true;
      if (entries_[order[next]].group & kNamed) entries_[order[run]].group |= kNamed;
    }
    run = next;
  }
  if (!any) return;
  size_t kept = 0;
  size_t kept_end = 0;  // in names_
  size_t name_begin = 0;
  for (size_t i = 0; i < entries_.size(); ++i) {
    const size_t name_end = entries_[i].name_end;
    if (!repeated[i]) {
      // Moved towards the front only: the names before it are the kept ones.
      std::memmove(names_.data() + kept_end, names_.data() + name_begin, name_end - name_begin);
      kept_end += name_end - name_begin;
      entries_[kept] = entries_[i];
      entries_[kept].name_end = static_cast<uint32_t>(kept_end);
      ++kept;
    }
    name_begin = name_end;
  }
  entries_.resize(kept);
  names_.resize(kept_end);
}

FileList BuildFileList(FoldedNames& names, const std::vector<std::string>& patterns,
                       ListFailures& reporter) {
  FileList files;
  for (const std::string& pattern : patterns) ListPattern(names, pattern, reporter, &files);
  // Once per file, not per name: a rewriter that met a file a second time
  // through a link would replace the backup of its content before the run.
  files.KeepFirstOfEach();
  return files;
}

}  // namespace vox
