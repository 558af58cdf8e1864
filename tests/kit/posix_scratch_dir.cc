// ScratchDir on POSIX systems.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "disk.h"
#include "scratch_dir.h"

namespace vox::test {
namespace {

// Directories get their bits back before they are entered: a test may have
// taken them away.
void RemoveInside(const std::string& dir) {
  std::vector<std::string> names;
  // A failed listing does not stop the removal: the names it did return are still taken away.
  RealDisk().ListDirectory(dir, &names);
  for (const std::string& name : names) {
    const std::string path = dir + "/" + name;
    struct stat st;
    // lstat looks at a link itself, so a link to a directory is unlinked and its target is left
    // alone.
    if (::lstat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      ::chmod(path.c_str(), 0700);
      // Emptied first, as rmdir takes only an empty directory.
      RemoveInside(path);
      ::rmdir(path.c_str());
    } else {
      ::unlink(path.c_str());
    }
  }
}

}  // namespace

ScratchDir::ScratchDir(std::string_view prefix) {
  const char* base = std::getenv("TMPDIR");
  // TMPDIR unset or empty means /tmp: with the default prefix the pattern is
  // "/tmp/vox-test-XXXXXX".
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/";
  pattern += prefix;
  pattern += "XXXXXX";
  // mkdtemp puts the chosen name into `pattern` in place, so path_ may be set only after it.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp " + pattern);
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  ::chmod(path_.c_str(), 0700);
  RemoveInside(path_);
  ::rmdir(path_.c_str());
}

void ScratchDir::Clear() const {
  ::chmod(path_.c_str(), 0700);
  RemoveInside(path_);
}

bool ScratchDir::Exists(std::string_view name) const {
  struct stat st;
  return ::lstat((*this / name).c_str(), &st) == 0;
}

bool ScratchDir::IsDirectory(std::string_view name) const {
  struct stat st;
  return ::lstat((*this / name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The search starts at 1 to pass over the leading "/". "/tmp/a/b" makes /tmp and /tmp/a but not b,
// and "/tmp/a/b/" makes b too. Failures, such as a directory that is there already, are passed
// over.
void MakeParents(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    ::mkdir(path.substr(0, slash).c_str(), 0755);
  }
}

void WriteFile(const std::string& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out.good()) throw std::runtime_error("cannot write " + path);
}

}  // namespace vox::test
