/*
 * Cuts tags to their capacity and maps whole texts byte by byte, so changing case never changes a
 * length.
 */
#include "text.h"

namespace vox {

LanguageTag CutTag(std::string_view text) { return LanguageTag(text.substr(0, kTagCapacity)); }

std::string UpCaseCp437(std::string_view s) {
  std::string result(s);
  for (char& c : result) c = UpCaseCp437(c);
  return result;
}

std::string LowCaseCp437(std::string_view s) {
  std::string result(s);
  for (char& c : result) c = LowCaseCp437(c);
  return result;
}

}  // namespace vox
