#include "win32_names.h"

#include <windows.h>

#include <cerrno>
#include <climits>

namespace vox {
namespace {

int ToWide(unsigned code_page, std::string_view bytes, std::wstring* wide) {
  wide->clear();
  if (bytes.empty()) return 0;
  if (bytes.size() > INT_MAX) return ENAMETOOLONG;
  const int length = static_cast<int>(bytes.size());
  const int needed =
      MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes.data(), length, nullptr, 0);
  if (needed <= 0) return EILSEQ;
  wide->resize(static_cast<size_t>(needed));
  if (MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes.data(), length, wide->data(),
                          needed) != needed)
    return EILSEQ;
  return 0;
}

int ToBytes(unsigned code_page, std::wstring_view wide, std::string* bytes) {
  bytes->clear();
  if (wide.empty()) return 0;
  if (wide.size() > INT_MAX) return ENAMETOOLONG;
  const int length = static_cast<int>(wide.size());
  BOOL used_default = FALSE;
  const int needed = WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, wide.data(), length,
                                         nullptr, 0, nullptr, &used_default);
  if (needed <= 0 || used_default) return EILSEQ;
  bytes->resize(static_cast<size_t>(needed));
  if (WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, wide.data(), length, bytes->data(),
                          needed, nullptr, &used_default) != needed ||
      used_default)
    return EILSEQ;
  return 0;
}

}  // namespace

unsigned NameCodePage() { return GetOEMCP(); }

int WideName(std::string_view bytes, std::wstring* wide) {
  const unsigned code_page = NameCodePage();
  if (const int error = ToWide(code_page, bytes, wide); error != 0) return error;
  // Some code pages map several byte sequences to one character; such a name
  // would open another file than the one named.
  std::string back;
  if (ToBytes(code_page, *wide, &back) != 0 || back != bytes) return EILSEQ;
  return 0;
}

int NarrowName(std::wstring_view wide, std::string* bytes) {
  const unsigned code_page = NameCodePage();
  if (const int error = ToBytes(code_page, wide, bytes); error != 0) return error;
  std::wstring back;
  if (ToWide(code_page, *bytes, &back) != 0 || back != wide) return EILSEQ;
  return 0;
}

}  // namespace vox
