/*
 * Builds the platform-independent checks of TempDir on ReadFile, and on the Stamp that each
 * platform defines for itself.
 */
#include "temp_dir.h"

#include <gtest/gtest.h>

namespace vox::test {

std::map<std::string, std::string> TempDir::Stamps() const {
  std::map<std::string, std::string> stamps;
  for (const std::string& name : List()) stamps[name] = Stamp(name);
  return stamps;
}

std::string TempDir::Read(std::string_view name) const { return ReadFile(*this / name); }

std::string ReadFile(const std::string& path) {
  std::optional<std::string> bytes = FileBytes(path);
  EXPECT_TRUE(bytes.has_value()) << "cannot read " << path;
  // EXPECT_TRUE does not stop the test, so a failed read goes on as empty content.
  return bytes.value_or(std::string());
}

}  // namespace vox::test
