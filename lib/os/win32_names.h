// Names on Windows: the programs keep every name as bytes in the sources'
// 8-bit code page. The one rule between those bytes and the wide names of the
// Win32 API is the console's OEM code page (GetOEMCP, 437 on a US system):
// the DOS-compatible choice, and the code page a console shows the bytes in.
#pragma once

#include <string>
#include <string_view>

namespace vox {

// The code page of the rule.
unsigned NameCodePage();

// `bytes` as a wide name. 0, or EILSEQ when the bytes do not convert and
// back again unchanged.
int WideName(std::string_view bytes, std::wstring* wide);

// A wide name as bytes. 0, or EILSEQ when the code page cannot hold a
// character of it: such a name is reported, never replaced by a look-alike.
int NarrowName(std::wstring_view wide, std::string* bytes);

// The form of a wide path that the Win32 calls take beyond MAX_PATH: an
// absolute drive path (C:\...) of 260 characters or more gets the prefix
// \\?\, a UNC path \\?\UNC\, with every "/" made "\" (the prefix turns
// off the system's own rewriting of names). Shorter paths, relative ones,
// ones with ".", ".." or empty components and ones already in a device form
// stay.
std::wstring LongPathForm(std::wstring_view wide);

}  // namespace vox
