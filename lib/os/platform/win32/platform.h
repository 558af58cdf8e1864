// What differs between the platforms below the seam, for Windows (mingw-w64).
#pragma once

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

// A file cannot be renamed over a name whose file is open (even with
// delete sharing): a rewrite closes its source, and so gives up its lock,
// before the rename.
inline constexpr bool kReplacesOpenFiles = false;

}  // namespace vox
