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

}  // namespace vox
