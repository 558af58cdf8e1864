/*
 * Tries each name against a table of flag switches; one that matches none becomes a translation
 * file.
 */
#include "apply_options.h"

#include "command_line.h"

namespace vox {
namespace {

constexpr FlagSwitch<ApplyOptions> kApplySwitches[] = {
    {"CHECK", &ApplyOptions::check},
    {"FORCE", &ApplyOptions::force},
};

}  // namespace

ApplyOptions SplitApplySwitches(const std::vector<std::string>& names) {
  ApplyOptions options;
  for (const std::string& name : names) {
    // "/CHECK" alone leaves the list empty, so standard input is read.
    if (!SetSwitchFlag(name, kApplySwitches, &options)) options.translation_files.push_back(name);
  }
  return options;
}

}  // namespace vox
