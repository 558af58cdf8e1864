// A directory of its own below the system's temporary directory, removed
// with everything in it at the end: where a test or a fuzz input plants its
// files and lets a program loose. Paths use "/" throughout, on Windows too.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vox::test {

class ScratchDir {
 public:
  // A new directory whose name begins with `prefix`. Throws
  // std::runtime_error when none can be made.
  explicit ScratchDir(std::string_view prefix = "vox-test-");
  // Takes everything away, also what a test made unreadable or read-only.
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

  // Removes everything inside, leaving the directory empty.
  void Clear() const;
  // Writes `content` to `name` (relative), creating parent directories.
  // Throws std::runtime_error when it cannot.
  void Write(std::string_view name, std::string_view content) const;
  bool Exists(std::string_view name) const;       // not following a link
  bool IsDirectory(std::string_view name) const;  // not following a link
  void MakeDir(std::string_view name) const;      // with its parents
  // The names in the directory `name` (relative, "" for the top), sorted.
  std::vector<std::string> List(std::string_view name = "") const;

 private:
  std::string path_;
};

// Creates the directories that lead to `path` where they are missing.
void MakeParents(const std::string& path);
// A file's bytes, none when it cannot be read.
std::optional<std::string> FileBytes(const std::string& path);
// Creates or truncates `path`; throws std::runtime_error when it cannot.
void WriteFile(const std::string& path, std::string_view content);

}  // namespace vox::test
