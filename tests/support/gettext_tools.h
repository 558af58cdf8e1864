// GNU gettext's programs (msgfmt, msgmerge), which the PO tests run beside
// the built programs. Debian's package `gettext` has them.
#pragma once

#include <string>
#include <string_view>

namespace vox::test {

// The path of the gettext program `name` on PATH; empty when there is none
// (and always on Windows, whose tests run under wine).
std::string GettextTool(std::string_view name);

}  // namespace vox::test

// Skips the test when the gettext program `name` is missing; `path` gets it.
#define VOX_NEED_GETTEXT_TOOL(path, name)                  \
  const std::string path = ::vox::test::GettextTool(name); \
  if (path.empty()) GTEST_SKIP() << (name) << " is not installed (Debian: gettext)"
