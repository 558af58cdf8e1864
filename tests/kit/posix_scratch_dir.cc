// ScratchDir on POSIX systems.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "scratch_dir.h"

namespace vox::testing {
namespace {

void MakeParents(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    ::mkdir(path.substr(0, slash).c_str(), 0755);
  }
}

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* stream = ::opendir(dir.c_str())) {
    while (const dirent* entry = ::readdir(stream)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(stream);
  }
  return names;
}

// Directories get their bits back before they are entered: a test may have
// taken them away.
void RemoveInside(const std::string& dir) {
  for (const std::string& name : Names(dir)) {
    const std::string path = dir + "/" + name;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      ::chmod(path.c_str(), 0700);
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
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/";
  pattern += prefix;
  pattern += "XXXXXX";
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

void ScratchDir::Write(std::string_view name, std::string_view content) const {
  const std::string full = *this / name;
  MakeParents(full);
  WriteFile(full, content);
}

bool ScratchDir::Exists(std::string_view name) const {
  struct stat st;
  return ::lstat((*this / name).c_str(), &st) == 0;
}

bool ScratchDir::IsDirectory(std::string_view name) const {
  struct stat st;
  return ::lstat((*this / name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void ScratchDir::MakeDir(std::string_view name) const { MakeParents(*this / name + "/"); }

std::vector<std::string> ScratchDir::List(std::string_view name) const {
  std::vector<std::string> names = Names(name.empty() ? path_ : *this / name);
  std::sort(names.begin(), names.end());
  return names;
}

void WriteFile(const std::string& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out.good()) throw std::runtime_error("cannot write " + path);
}

}  // namespace vox::testing
