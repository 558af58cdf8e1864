// One scratch directory per fuzz process, emptied before every input, and a
// picture of everything in it to compare before and after a program run.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <string_view>

namespace vox::fuzz {

struct DirEntry {
  enum class Kind { kFile, kDirectory, kLink, kOther } kind = Kind::kOther;
  std::string bytes;  // a file's content, a link's target
  mode_t mode = 0;    // permission bits
  bool operator==(const DirEntry&) const = default;
};

// Relative path (below the scratch directory) to what it is.
using DirPicture = std::map<std::string, DirEntry>;

class ScratchDir {
 public:
  // The process's scratch directory, made under $TMPDIR (or /tmp) on first use.
  static ScratchDir& Get();

  const std::string& path() const { return path_; }
  // Removes everything inside the directory.
  void Clear() const;
  // Creates `name` (relative; parent directories are made) with `content`.
  void WriteFile(std::string_view name, std::string_view content, mode_t mode = 0644) const;
  void MakeLink(std::string_view name, std::string_view target) const;
  void MakeHardLink(std::string_view existing, std::string_view name) const;
  DirPicture Picture() const;
  // A file's content, empty when it is missing.
  std::string ReadFile(std::string_view name) const;

 private:
  explicit ScratchDir(std::string path) : path_(std::move(path)) {}
  std::string path_;
};

// One line per entry, for messages.
std::string Describe(const DirPicture& picture);

}  // namespace vox::fuzz
