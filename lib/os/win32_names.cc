/*
 * Converts names between bytes and wide strings and accepts a result only if converting it back
 * gives the input again. Each direction is checked with the other's helper, under the one code
 * page fetched at the start of the call. Failures come back as errno values, and the output string
 * may then still hold the rejected text, so look at the result first. The long path form is string
 * work alone and never asks the file system.
 */
#include "win32_names.h"

#include <windows.h>

#include <cerrno>
#include <climits>

namespace vox {
namespace {

int ToWide(unsigned code_page, std::string_view bytes, std::wstring* wide) {
  wide->clear();
  // The converter reports a length of 0 as a failure, so an empty name has to succeed here.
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
  // With best fit off, a character the code page lacks becomes the default character and sets the
  // flag; the size alone would not show it.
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

std::wstring LongPathForm(std::wstring_view wide) {
  constexpr size_t kMaxPath = 260;  // MAX_PATH, the NUL included
  auto separator = [](wchar_t c) { return c == L'/' || c == L'\\'; };
  const bool drive = wide.size() >= 3 && wide[1] == L':' && separator(wide[2]) &&
                     ((wide[0] >= L'A' && wide[0] <= L'Z') || (wide[0] >= L'a' && wide[0] <= L'z'));
  const bool unc = wide.size() >= 3 && separator(wide[0]) && separator(wide[1]) &&
                   wide[2] != L'?' && wide[2] != L'.';
  // 259 characters and the NUL just fit in 260, so 260 characters is the first length to be
  // changed.
  if (wide.size() < kMaxPath || (!drive && !unc)) return std::wstring(wide);
  std::wstring result = drive ? L"\\\\?\\" : L"\\\\?\\UNC\\";
  const size_t start = result.size();
  // A UNC path loses its two leading separators, as the prefix replaces them: \\server\share
  // becomes \\?\UNC\server\share.
  result.append(drive ? wide : wide.substr(2));
  size_t component = start;
  // Runs one step past the end so that the last component is checked too; an empty one there is
  // only a trailing separator and is allowed.
  for (size_t i = start; i <= result.size(); ++i) {
    if (i < result.size() && !separator(result[i])) continue;
    const std::wstring_view part = std::wstring_view(result).substr(component, i - component);
    // Without the system's rewriting these would name other files, or none.
    if (part == L"." || part == L".." || (part.empty() && i < result.size()))
      return std::wstring(wide);
    if (i < result.size()) result[i] = L'\\';
    component = i + 1;
  }
  return result;
}

}  // namespace vox
