// The applier's own switches, which the other programs take as names.
#pragma once

#include <string>
#include <vector>

namespace vox {

struct ApplyOptions {
  // Everything is read and judged, nothing is created, changed or renamed.
  bool check = false;
  // Groups go by their line numbers alone, as the translation file states them.
  bool force = false;
  std::vector<std::string> translation_files;  // the other parameters, in order
};

// Splits "/CHECK" and "/FORCE" (also with "+" or "-", in any case) off the
// parameters that the common command line left as names.
ApplyOptions SplitApplySwitches(const std::vector<std::string>& names);

}  // namespace vox
