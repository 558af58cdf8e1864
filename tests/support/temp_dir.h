// A temporary directory for a test, removed with everything in it at the end:
// the kit's ScratchDir with the checks that fail the test.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "scratch_dir.h"

namespace vox::test {

class TempDir : public ScratchDir {
 public:
  TempDir() : ScratchDir("vox-test-") {}

  std::string Read(std::string_view name) const;  // fails the test when missing
  // The file's owner write bit cleared: the read-only attribute on Windows.
  void MakeReadOnly(std::string_view name) const;
  // A symbolic link `name` to `target`; false where the system has none for
  // a test to make (Windows without the privilege, wine).
  bool MakeSymlink(std::string_view target, std::string_view name) const;
  // Content, modification time and identity: equal stamps, an untouched file.
  std::string Stamp(std::string_view name) const;
  // Every name in the directory with its stamp: equal maps, nothing touched.
  std::map<std::string, std::string> Stamps() const;
};

// A file's bytes; fails the test when it cannot be read.
std::string ReadFile(const std::string& path);

// Sets the last modification of `path` to `ns` nanoseconds since the epoch
// (on Windows to its 100-nanosecond step); fails the test when it cannot.
void SetModificationTime(const std::string& path, int64_t ns);

}  // namespace vox::test
