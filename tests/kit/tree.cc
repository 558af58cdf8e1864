/*
 * Turns a Tree into real files and real files back into a Tree, and puts trees into words. Plant
 * writes the entries in the map's order; Snapshot has Walk go down from the root and key each
 * entry by its relative path. Two snapshots can then be compared with ==, and Difference tells in
 * a message where they part. File contents are held whole in memory.
 */
#include "tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <utility>

#include "disk.h"
#include "scratch_dir.h"

namespace vox::test {
namespace {

std::string ReadLinkTarget(const std::string& path) {
  std::string target(4096, '\0');
  const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
  if (n < 0) throw std::runtime_error("readlink " + path);
  // readlink writes no terminator and returns the length, so the string is cut to that.
  target.resize(static_cast<size_t>(n));
  return target;
}

void Walk(const std::string& root, const std::string& relative, Tree* tree) {
  const std::string dir = relative.empty() ? root : root + "/" + relative;
  std::vector<std::string> names;
  // A directory that cannot be listed adds nothing below it; its own entry was stored by the
  // caller.
  if (RealDisk().ListDirectory(dir, &names) != 0) return;
  for (const std::string& name : names) {
    const std::string rel = relative.empty() ? name : relative + "/" + name;
    const std::string full = root + "/" + rel;
    struct stat st;
    if (::lstat(full.c_str(), &st) != 0) continue;
    Entry entry;
    // Drops the file type and keeps the permission, set-id and sticky bits: 0100644 becomes 0644.
    entry.mode = st.st_mode & 07777;
    if (S_ISREG(st.st_mode)) {
      entry.kind = Entry::Kind::kFile;
      std::optional<std::string> bytes = FileBytes(full);
      if (!bytes) throw std::runtime_error("cannot read " + full);
      entry.data = std::move(*bytes);
    } else if (S_ISDIR(st.st_mode)) {
      entry.kind = Entry::Kind::kDirectory;
    } else if (S_ISLNK(st.st_mode)) {
      entry.kind = Entry::Kind::kLink;
      entry.data = ReadLinkTarget(full);
      // The same mode that Link() gives, so that a planted link and its snapshot compare equal.
      entry.mode = 0;
    } else {
      entry.kind = Entry::Kind::kOther;
    }
    (*tree)[rel] = entry;
    // The entry already holds the mode as found, and the directory gets it back after the walk, so
    // a snapshot leaves the bits unchanged.
    if (entry.kind == Entry::Kind::kDirectory) {
      // Entered even when a test took the bits away.
      ::chmod(full.c_str(), 0755);
      Walk(root, rel, tree);
      ::chmod(full.c_str(), entry.mode);
    }
  }
}

const char* KindName(Entry::Kind kind) {
  switch (kind) {
    case Entry::Kind::kFile:
      return "file";
    case Entry::Kind::kDirectory:
      return "directory";
    case Entry::Kind::kLink:
      return "link";
    case Entry::Kind::kOther:
      return "other";
  }
  return "?";
}

// The size is that of the whole data, even when the text is cut to 60 bytes. File("hi\n") reads:
// file 0644 [3] "hi\n".
std::string Describe(const Entry& e) {
  char mode[16];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(e.mode));
  std::string s = KindName(e.kind);
  if (e.kind != Entry::Kind::kLink) s += std::string(" ") + mode;
  if (e.kind == Entry::Kind::kFile || e.kind == Entry::Kind::kLink) {
    s += " [" + std::to_string(e.data.size()) + "] \"" + Printable(e.data, 60) + "\"";
  }
  return s;
}

}  // namespace

Entry File(std::string_view bytes, mode_t mode) {
  return Entry{Entry::Kind::kFile, std::string(bytes), mode};
}
Entry Directory(mode_t mode) { return Entry{Entry::Kind::kDirectory, {}, mode}; }
Entry Link(std::string_view target) { return Entry{Entry::Kind::kLink, std::string(target), 0}; }

// "sub" sorts before "sub/A.PRG", so a directory has its final mode before its children are
// planted. One with children therefore needs its write and search bits, unless the test runs as
// root.
void Plant(const std::string& root, const Tree& tree) {
  for (const auto& [relative, entry] : tree) {
    const std::string full = root + "/" + relative;
    MakeParents(full);
    switch (entry.kind) {
      case Entry::Kind::kFile:
        // The mode is set after the writing: the umask would trim it at creation, and a read-only
        // file could not be opened to be filled.
        WriteFile(full, entry.data);
        ::chmod(full.c_str(), entry.mode);
        break;
      case Entry::Kind::kDirectory:
        ::mkdir(full.c_str(), 0755);
        ::chmod(full.c_str(), entry.mode);
        break;
      case Entry::Kind::kLink:
        if (::symlink(entry.data.c_str(), full.c_str()) != 0)
          throw std::runtime_error("symlink " + full);
        break;
      case Entry::Kind::kOther:
        // A FIFO stands for the other kinds. Walk records it without opening it, which would block
        // until a writer came. The entry's mode is not applied.
        if (::mkfifo(full.c_str(), 0644) != 0) throw std::runtime_error("mkfifo " + full);
        break;
    }
  }
}

void HardLink(const std::string& existing, const std::string& name) {
  if (::link(existing.c_str(), name.c_str()) != 0) throw std::runtime_error("link " + name);
}

Tree Snapshot(const std::string& root) {
  Tree tree;
  Walk(root, "", &tree);
  return tree;
}

bool IsTemporaryName(std::string_view path) {
  const size_t slash = path.rfind('/');
  // Only the last part counts: "sub/.vox-1" is a temporary name, ".vox-1/a" is not.
  const std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return base.starts_with(".vox-");
}

std::vector<std::string> TemporaryFiles(const Tree& tree) {
  std::vector<std::string> found;
  for (const auto& [path, entry] : tree)
    if (IsTemporaryName(path)) found.push_back(path);
  return found;
}

// The first pass finds what is gone or changed, the second what is new, so each path is named at
// most once. A change of mode alone counts as a change.
std::string Difference(const Tree& before, const Tree& after) {
  std::string text;
  for (const auto& [path, entry] : before) {
    auto it = after.find(path);
    if (it == after.end()) {
      text += "  gone:    " + Printable(path) + " (" + Describe(entry) + ")\n";
    } else if (!(it->second == entry)) {
      text += "  changed: " + Printable(path) + ": " + Describe(entry) + " -> " +
              Describe(it->second) + "\n";
    }
  }
  for (const auto& [path, entry] : after)
    if (!before.contains(path))
      text += "  new:     " + Printable(path) + " (" + Describe(entry) + ")\n";
  return text.empty() ? "  (no difference)\n" : text;
}

std::string Describe(const Tree& tree) {
  std::string text;
  for (const auto& [path, entry] : tree)
    text += "  " + Printable(path) + ": " + Describe(entry) + "\n";
  return text;
}

}  // namespace vox::test
