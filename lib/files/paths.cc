#include "paths.h"

#include <cerrno>
#include <vector>

#include "platform.h"

namespace vox {
namespace {

size_t DirectoryLength(std::string_view path) {
  const size_t slash = path.rfind('/');
  if (slash != std::string_view::npos) return slash + 1;
  // A drive without a directory ("C:NAME") is the directory part itself.
  const bool letter = path.size() >= 2 &&
                      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  if (kDriveLetters && letter && path[1] == ':') return 2;
  return 0;
}

// The length of the root of a UNC name, up to and including the "/" after
// it (the whole name when it ends there); 0 for any other name. Its parts
// are taken as given: a server or a share cannot be listed like a directory.
size_t UncRootLength(std::string_view path) {
  if (!kUncNames || path.substr(0, 2) != "//") return 0;
  size_t parts = 2;
  size_t start = 2;
  for (size_t part = 0; part < parts; ++part) {
    const size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) return path.size();
    const std::string_view name = path.substr(start, slash - start);
    // "//?/UNC/server/share/" names a share through the device form.
    if (part == 1 && (path[2] == '?' || path[2] == '.') && path[3] == '/' &&
        EqualFoldingAscii(name, "UNC"))
      parts = 4;
    start = slash + 1;
  }
  return start;
}

// The existing entry of `dir` that `component` names: spelled exactly, else
// the first folded match in byte order. Empty when there is none, or when
// `dir` cannot be listed; *error is set when that is for another reason than
// its absence.
std::string FindEntry(FoldedNames& names, const std::string& dir, std::string_view component,
                      int* error) {
  std::string entry;
  if (const int list_error = names.Find(dir, component, &entry); list_error != 0) {
    if (!IsAbsence(list_error) && *error == 0) *error = list_error;
    return {};
  }
  return entry;
}

}  // namespace

std::string NormalizeSeparators(std::string_view name) {
  std::string normalized(name);
  for (char& c : normalized)
    if (c == '\\') c = '/';
  return normalized;
}

std::string_view DirectoryPart(std::string_view path) {
  return path.substr(0, DirectoryLength(path));
}

std::string_view NamePart(std::string_view path) {
  const std::string_view rest = path.substr(DirectoryLength(path));
  const size_t point = rest.rfind('.');
  return point == std::string_view::npos ? rest : rest.substr(0, point);
}

std::string_view Extension(std::string_view path) {
  const std::string_view rest = path.substr(DirectoryLength(path));
  const size_t point = rest.rfind('.');
  return point == std::string_view::npos ? std::string_view() : rest.substr(point);
}

std::string BackupName(std::string_view path) {
  std::string backup(DirectoryPart(path));
  backup += NamePart(path);
  backup += ".bak";
  return backup;
}

bool IsBackupName(std::string_view name) { return EqualFoldingAscii(Extension(name), ".bak"); }

int ResolveLastName(FoldedNames& names, std::string_view path, std::string* resolved) {
  const std::string dir(DirectoryPart(path));
  std::string_view component = path.substr(dir.size());
  if (component != "." && component != "..") component = SystemComponentName(component);
  int error = 0;
  std::string entry;
  if (!component.empty() && component != "." && component != "..")
    entry = FindEntry(names, dir, component, &error);
  *resolved = dir;
  *resolved += entry.empty() ? component : std::string_view(entry);
  return error;
}

int ResolvePathChecked(FoldedNames& names, std::string_view path, std::string* resolved_path) {
  std::string& resolved = *resolved_path;
  resolved.reserve(path.size());
  size_t start = UncRootLength(path);
  resolved.assign(path.substr(0, start));
  int error = 0;
  bool searching = true;  // false once a component names nothing that exists
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view component = path.substr(start, end - start);
    if (component != "." && component != "..") component = SystemComponentName(component);
    if (!searching || component.empty() || component == "." || component == "..") {
      resolved += component;
    } else {
      const std::string entry = FindEntry(names, resolved, component, &error);
      if (entry.empty()) {
        // A new name; nothing can exist below it.
        resolved += component;
        searching = false;
      } else {
        resolved += entry;
      }
    }
    if (end == path.size()) break;
    resolved += '/';
    start = end + 1;
  }
  return error;
}

}  // namespace vox
