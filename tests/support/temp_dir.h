// A temporary directory for a test, removed with everything in it at the end.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vox::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

  // Writes `content` to `name` (relative), creating parent directories.
  void Write(std::string_view name, std::string_view content) const;
  std::string Read(std::string_view name) const;  // fails the test when missing
  bool Exists(std::string_view name) const;       // lstat
  void MakeDir(std::string_view name) const;
  bool IsDirectory(std::string_view name) const;  // not following a link
  // The file's owner write bit cleared: the read-only attribute on Windows.
  void MakeReadOnly(std::string_view name) const;
  // A symbolic link `name` to `target`; false where the system has none for
  // a test to make (Windows without the privilege, wine).
  bool MakeSymlink(std::string_view target, std::string_view name) const;
  // Content, modification time and identity: equal stamps, an untouched file.
  std::string Stamp(std::string_view name) const;
  // The names in the directory `name` (relative, "" for the top), sorted.
  std::vector<std::string> List(std::string_view name = "") const;

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, std::string_view content);

}  // namespace vox::testing
