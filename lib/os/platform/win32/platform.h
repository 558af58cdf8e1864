// What differs between the platforms below the seam, for Windows (mingw-w64).
#pragma once

#include <string_view>

namespace vox {

// A Windows console expects CR LF.
inline constexpr bool kConsoleCrLf = true;

// A name may begin with a drive, "C:", which ends its directory part:
// "C:*.PRG" names the files of drive C's current directory.
inline constexpr bool kDriveLetters = true;

// A name that begins with two separators begins with a root that is no
// directory to search: the server and share of "//server/share/", or a
// device form, "//?/C:/", "//./C:/", "//?/UNC/server/share/".
inline constexpr bool kUncNames = true;

// The name of a path component as the system opens it: Windows drops the
// dots and blanks at a component's end, so "A.PRG." and "A.PRG " open A.PRG
// (only the \\?\ form, which long paths take, keeps them). A component of
// dots and blanks only stays as it is.
inline std::string_view SystemComponentName(std::string_view component) {
  const size_t kept = component.find_last_not_of(". ");
  if (kept == std::string_view::npos) return component;
  return component.substr(0, kept + 1);
}

// A file cannot be renamed over a name whose file is open (even with
// delete sharing): a rewrite closes its source, and so gives up its lock,
// before the rename.
inline constexpr bool kReplacesOpenFiles = false;

}  // namespace vox
