/*
 * Makes one temporary directory per process, plants files and links in it and reads the tree back
 * as a map to compare. Clearing and picturing are both recursive walks that examine entries with
 * lstat, so a link is handled as itself and never followed. Failures in planting or listing end
 * the run through Broken; an entry that lstat cannot examine is skipped.
 */
#include "scratch_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "fuzz_check.h"

namespace vox::fuzz {
namespace {

[[noreturn]] void Broken(const std::string& what) {
  CheckFailed("scratch directory usable", __FILE__, __LINE__, what);
}

// The list is complete and the stream closed before the caller acts, so removing entries cannot
// disturb the reading, and deep recursion holds no descriptors open.
std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  DIR* stream = ::opendir(dir.c_str());
  if (stream == nullptr) Broken("opendir " + dir);
  while (const dirent* entry = ::readdir(stream)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(stream);
  return names;
}

void RemoveInside(const std::string& dir) {
  for (const std::string& name : Names(dir)) {
    const std::string path = dir + "/" + name;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) continue;
    // A program run may have left a directory without write or search permission. The mode is
    // reset first, or its entries could not be removed, and rmdir works only on an empty
    // directory.
    if (S_ISDIR(st.st_mode)) {
      ::chmod(path.c_str(), 0755);
      RemoveInside(path);
      ::rmdir(path.c_str());
    } else {
      ::unlink(path.c_str());
    }
  }
}

std::string ReadAll(const std::string& path) {
  std::string bytes;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return bytes;
}

void PictureInto(const std::string& root, const std::string& rel, DirPicture* picture) {
  const std::string dir = rel.empty() ? root : root + "/" + rel;
  for (const std::string& name : Names(dir)) {
    const std::string child = rel.empty() ? name : rel + "/" + name;
    const std::string path = root + "/" + child;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) continue;
    // Inserted before the kind is known, so a FIFO or socket still appears, as kOther with its
    // mode.
    DirEntry& entry = (*picture)[child];
    // Drops the file type bits: 0100644 becomes 0644.
    entry.mode = st.st_mode & 07777;
    if (S_ISDIR(st.st_mode)) {
      entry.kind = DirEntry::Kind::kDirectory;
      PictureInto(root, child, picture);
    } else if (S_ISLNK(st.st_mode)) {
      entry.kind = DirEntry::Kind::kLink;
      char target[4096];
      const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
      // readlink adds no terminating NUL, so the length must come from n.
      if (n > 0) entry.bytes.assign(target, static_cast<size_t>(n));
    } else if (S_ISREG(st.st_mode)) {
      entry.kind = DirEntry::Kind::kFile;
      entry.bytes = ReadAll(path);
    }
  }
}

}  // namespace

ScratchDir& ScratchDir::Get() {
  static ScratchDir* dir = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp");
    pattern += "/vox-fuzz-XXXXXX";
    // mkdtemp replaces the X's in place; from here on the string is the real path.
    if (::mkdtemp(pattern.data()) == nullptr) Broken("mkdtemp " + pattern);
    // Gone at a normal end; after a crash it stays, to be looked at.
    std::atexit([] {
      // Runs at exit, when the static is already set. Calling Get() while it is still being
      // initialised would re-enter it.
      RemoveInside(Get().path());
      ::rmdir(Get().path().c_str());
    });
    // Never deleted, so the exit handler can still use it.
    return new ScratchDir(pattern);
  }();
  return *dir;
}

void ScratchDir::Clear() const { RemoveInside(path_); }

void ScratchDir::WriteFile(std::string_view name, std::string_view content, mode_t mode) const {
  const std::string rel(name);
  // For "a/b/c" this makes "a", then "a/b". An existing parent makes mkdir fail harmlessly; a
  // parent that is really missing shows up when the file is opened.
  for (size_t slash = rel.find('/'); slash != std::string::npos; slash = rel.find('/', slash + 1))
    ::mkdir((path_ + "/" + rel.substr(0, slash)).c_str(), 0755);
  const std::string path = path_ + "/" + rel;
  // The mode given here is provisional. The requested one is set by fchmod after the writing,
  // because the umask does not filter it there.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) Broken("create " + path);
  size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n <= 0) Broken("write " + path);
    done += static_cast<size_t>(n);
  }
  ::fchmod(fd, mode);
  ::close(fd);
}

void ScratchDir::MakeLink(std::string_view name, std::string_view target) const {
  const std::string path = path_ + "/" + std::string(name);
  // The target is stored as given: it need not exist, and a relative one is resolved from the
  // link's own directory.
  if (::symlink(std::string(target).c_str(), path.c_str()) != 0) Broken("symlink " + path);
}

void ScratchDir::MakeHardLink(std::string_view existing, std::string_view name) const {
  const std::string from = path_ + "/" + std::string(existing);
  const std::string to = path_ + "/" + std::string(name);
  if (::link(from.c_str(), to.c_str()) != 0) Broken("link " + to);
}

DirPicture ScratchDir::Picture() const {
  DirPicture picture;
  PictureInto(path_, "", &picture);
  return picture;
}

std::string ScratchDir::ReadFile(std::string_view name) const {
  return ReadAll(path_ + "/" + std::string(name));
}

std::string Describe(const DirPicture& picture) {
  std::string text;
  for (const auto& [name, entry] : picture) {
    text += "\n      ";
    text += Escape(name);
    switch (entry.kind) {
      case DirEntry::Kind::kFile:
        // Cut to 300 bytes before escaping, so the text shown can be longer.
        text += " = \"" + Escape(entry.bytes.substr(0, 300)) + "\"";
        break;
      case DirEntry::Kind::kDirectory:
        text += "/";
        break;
      case DirEntry::Kind::kLink:
        text += " -> " + Escape(entry.bytes);
        break;
      case DirEntry::Kind::kOther:
        text += " (other)";
        break;
    }
  }
  return text;
}

}  // namespace vox::fuzz
