// TempDir for the Windows build. Paths use "/" throughout, as the tests
// join them.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "temp_dir.h"
#include "win32_names.h"

namespace vox::testing {
namespace {

std::filesystem::path Native(const std::string& bytes) {
  std::wstring wide;
  if (WideName(bytes, &wide) != 0) throw std::runtime_error("no wide form: " + bytes);
  return std::filesystem::path(wide);
}

std::string Bytes(const std::wstring& wide) {
  std::string bytes;
  if (NarrowName(wide, &bytes) != 0) throw std::runtime_error("name outside the code page");
  std::replace(bytes.begin(), bytes.end(), '\\', '/');
  return bytes;
}

// Read-only files cannot be removed: the attribute goes first.
void MakeRemovable(const std::filesystem::path& root) {
  std::error_code ignored;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
    SetFileAttributesW(it->path().c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace

TempDir::TempDir() {
  wchar_t base[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, base);
  if (length == 0 || length > MAX_PATH) throw std::runtime_error("GetTempPath failed");
  for (unsigned attempt = 0; attempt < 1000; ++attempt) {
    const std::wstring candidate =
        std::wstring(base) + L"vox-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
        std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(attempt);
    if (CreateDirectoryW(candidate.c_str(), nullptr)) {
      path_ = Bytes(candidate);
      return;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  throw std::runtime_error("cannot create a temporary directory");
}

TempDir::~TempDir() {
  const std::filesystem::path root = Native(path_);
  MakeRemovable(root);
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
}

void TempDir::Write(std::string_view name, std::string_view content) const {
  const std::string full = *this / name;
  std::error_code ignored;
  std::filesystem::create_directories(Native(full).parent_path(), ignored);
  WriteFile(full, content);
}

std::string TempDir::Read(std::string_view name) const { return ReadFile(*this / name); }

bool TempDir::Exists(std::string_view name) const {
  return GetFileAttributesW(Native(*this / name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool TempDir::IsDirectory(std::string_view name) const {
  const DWORD attributes = GetFileAttributesW(Native(*this / name).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

void TempDir::MakeReadOnly(std::string_view name) const {
  EXPECT_TRUE(SetFileAttributesW(Native(*this / name).c_str(), FILE_ATTRIBUTE_READONLY)) << name;
}

bool TempDir::MakeSymlink(std::string_view, std::string_view) const { return false; }

std::string TempDir::Stamp(std::string_view name) const {
  const HANDLE h = CreateFileW(Native(*this / name).c_str(), 0,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  EXPECT_NE(h, INVALID_HANDLE_VALUE) << name;
  BY_HANDLE_FILE_INFORMATION info{};
  if (h != INVALID_HANDLE_VALUE) {
    GetFileInformationByHandle(h, &info);
    CloseHandle(h);
  }
  const uint64_t written =
      (uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) | info.ftLastWriteTime.dwLowDateTime;
  const uint64_t index = (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  const std::string content = IsDirectory(name) ? std::string() : Read(name);
  return content + "|" + std::to_string(written) + "|" + std::to_string(index);
}

void TempDir::MakeDir(std::string_view name) const {
  std::error_code ignored;
  std::filesystem::create_directories(Native(*this / name), ignored);
}

std::vector<std::string> TempDir::List(std::string_view name) const {
  std::vector<std::string> names;
  const std::string dir = name.empty() ? path_ : *this / name;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(Native(dir), error))
    names.push_back(Bytes(entry.path().filename().wstring()));
  std::sort(names.begin(), names.end());
  return names;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(Native(path), std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot read " << path;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, std::string_view content) {
  std::ofstream out(Native(path), std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out.good()) throw std::runtime_error("cannot write " + path);
}

}  // namespace vox::testing
