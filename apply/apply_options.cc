/*
 * Sorts the command line's names into switches and translation files; repeating a switch changes
 * nothing.
 */
#include "apply_options.h"

#include "text.h"

namespace vox {
namespace {

// "/WORD", "+WORD" or "-WORD", in any case.
bool IsSwitch(const std::string& parameter, std::string_view word) {
  // An empty parameter ends here, so parameter[0] exists below.
  if (parameter.size() != word.size() + 1) return false;
  const char lead = parameter[0];
  if (lead != '/' && lead != '+' && lead != '-') return false;
  // Only the parameter is folded, so `word` must come in capitals.
  return UpCaseCp437(std::string_view(parameter).substr(1)) == word;
}

}  // namespace

ApplyOptions TakeApplySwitches(const std::vector<std::string>& names) {
  ApplyOptions options;
  for (const std::string& name : names) {
    if (IsSwitch(name, "CHECK")) {
      options.check = true;
    } else if (IsSwitch(name, "FORCE")) {
      options.force = true;
    } else {
      // A near miss such as "/CHECKS" lands here as a file name.
      options.translation_files.push_back(name);
    }
  }
  return options;
}

}  // namespace vox
