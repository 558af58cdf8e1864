// The 8-bit code pages that sources may be written in, each a table of its
// 128 upper characters (the lower 128 are ASCII in every one of them).
#pragma once

#include <span>
#include <string_view>

namespace vox {

struct CodePage {
  std::string_view name;  // as /CP= names it: "437", "1252", "8859-15"
  // The character (a Unicode code point) of each byte 80h to FFh; 0 where
  // the page defines none. Such a byte is no character of the page: it is
  // never converted to one, and no character is converted to it.
  const char16_t* upper;

  // The character of `byte`; 0 for a byte the page does not define.
  char16_t Character(unsigned char byte) const { return byte < 0x80 ? byte : upper[byte - 0x80]; }
};

// Every character of every page lies below this code point.
inline constexpr char16_t kCodePageCharacterLimit = 0x2600;

std::span<const CodePage> CodePages();
// The sources' code page when the command line names none.
const CodePage& DefaultCodePage();  // 437
// The page that `spelling` names: its name ("850"), for the ISO pages also
// "ISO8859-1", "ISO-8859-1" and the Windows number ("28591"); ASCII letters
// in any case. nullptr for none.
const CodePage* FindCodePage(std::string_view spelling);

}  // namespace vox
