// ScratchDir on Windows. Paths use "/" throughout, as the tests join them.
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "scratch_dir.h"
#include "win32_names.h"

namespace vox::test {
namespace {

// The byte strings of the tests must become wide names before any call to the system here; a name
// without a wide form throws.
std::filesystem::path Native(const std::string& bytes) {
  std::wstring wide;
  if (WideName(bytes, &wide) != 0) throw std::runtime_error("no wide form: " + bytes);
  return std::filesystem::path(wide);
}

// The way back from Native, with "/" for each backslash, so that path_ joins with relative names
// in one style.
std::string Bytes(const std::wstring& wide) {
  std::string bytes;
  if (NarrowName(wide, &bytes) != 0) throw std::runtime_error("name outside the code page");
  std::replace(bytes.begin(), bytes.end(), '\\', '/');
  return bytes;
}

// Read-only files cannot be removed: the attribute goes first.
void RemoveInside(const std::filesystem::path& root) {
  // The error_code forms report failure without throwing, as the destructor runs this and an
  // exception that left it would end the program.
  std::error_code ignored;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
    SetFileAttributesW(it->path().c_str(), FILE_ATTRIBUTE_NORMAL);
  // Starts only after the attributes of the tree are reset. It removes the entries of `root` but
  // not `root` itself, which Clear() keeps.
  for (const auto& entry : std::filesystem::directory_iterator(root, ignored))
    std::filesystem::remove_all(entry.path(), ignored);
}

}  // namespace

ScratchDir::ScratchDir(std::string_view prefix) {
  wchar_t base[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, base);
  // A length above MAX_PATH is the size the buffer would have needed, not a path.
  if (length == 0 || length > MAX_PATH) throw std::runtime_error("GetTempPath failed");
  // Widens byte by byte, so the prefix has to be ASCII.
  const std::wstring wide_prefix(prefix.begin(), prefix.end());
  for (unsigned attempt = 0; attempt < 1000; ++attempt) {
    // The temporary path ends in a backslash already. Process 1234 at tick 5000 first tries
    // "vox-test-1234-5000-0", then "vox-test-1234-5000-1".
    const std::wstring candidate =
        std::wstring(base) + wide_prefix + std::to_wstring(GetCurrentProcessId()) + L"-" +
        std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(attempt);
    if (CreateDirectoryW(candidate.c_str(), nullptr)) {
      path_ = Bytes(candidate);
      return;
    }
    // Only a name already taken is worth another attempt; with any other error the next name would
    // hardly fare better.
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  throw std::runtime_error("cannot create a temporary directory");
}

ScratchDir::~ScratchDir() {
  const std::filesystem::path root = Native(path_);
  RemoveInside(root);
  RemoveDirectoryW(root.c_str());
}

void ScratchDir::Clear() const { RemoveInside(Native(path_)); }

bool ScratchDir::Exists(std::string_view name) const {
  return GetFileAttributesW(Native(*this / name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool ScratchDir::IsDirectory(std::string_view name) const {
  const DWORD attributes = GetFileAttributesW(Native(*this / name).c_str());
  // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit too, so it is ruled out first. A
  // reparse point, such as a link or junction to a directory, does not count as one.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

void MakeParents(const std::string& path) {
  std::error_code ignored;
  // The parent of "C:/t/a/b" is "C:/t/a", but that of "C:/t/a/b/" is "C:/t/a/b", which is what
  // MakeDir relies on.
  std::filesystem::create_directories(Native(path).parent_path(), ignored);
}

void WriteFile(const std::string& path, std::string_view content) {
  std::ofstream out(Native(path), std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out.good()) throw std::runtime_error("cannot write " + path);
}

}  // namespace vox::test
