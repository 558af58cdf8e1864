#include "temp_dir.h"

#include <dirent.h>
#include <ftw.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vox::testing {
namespace {

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
  ::chmod(path, 0700);  // a test may have taken write or read bits away
  ::remove(path);
  return 0;
}

void MakeParents(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    ::mkdir(path.substr(0, slash).c_str(), 0755);
  }
}

}  // namespace

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string templ = std::string(base && *base ? base : "/tmp") + "/vox-test-XXXXXX";
  if (::mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = templ;
}

TempDir::~TempDir() {
  // Restore permissions top-down first, so that the walk can enter everything.
  ::chmod(path_.c_str(), 0700);
  ::nftw(path_.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

void TempDir::Write(std::string_view name, std::string_view content) const {
  std::string full = *this / name;
  MakeParents(full);
  WriteFile(full, content);
}

std::string TempDir::Read(std::string_view name) const { return ReadFile(*this / name); }

bool TempDir::Exists(std::string_view name) const {
  struct stat st;
  return ::lstat((*this / name).c_str(), &st) == 0;
}

bool TempDir::IsDirectory(std::string_view name) const {
  struct stat st;
  return ::lstat((*this / name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void TempDir::MakeReadOnly(std::string_view name) const {
  EXPECT_EQ(::chmod((*this / name).c_str(), 0444), 0) << name;
}

bool TempDir::MakeSymlink(std::string_view target, std::string_view name) const {
  EXPECT_EQ(::symlink(std::string(target).c_str(), (*this / name).c_str()), 0) << name;
  return true;
}

std::string TempDir::Stamp(std::string_view name) const {
  struct stat st;
  EXPECT_EQ(::lstat((*this / name).c_str(), &st), 0) << name;
  return Read(name) + "|" + std::to_string(st.st_mtim.tv_sec) + "." +
         std::to_string(st.st_mtim.tv_nsec) + "|" + std::to_string(st.st_ino);
}

void TempDir::MakeDir(std::string_view name) const {
  std::string full = *this / name;
  MakeParents(full + "/");
}

std::vector<std::string> TempDir::List(std::string_view name) const {
  std::vector<std::string> names;
  std::string dir = name.empty() ? path_ : *this / name;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot read " << path;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out.good()) throw std::runtime_error("cannot write " + path);
}

}  // namespace vox::testing
