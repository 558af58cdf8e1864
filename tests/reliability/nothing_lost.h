// The one rule every interrupted or failed rewrite must keep: each name holds
// complete content, old or new, and the previous content of every source
// survives under its own name or its backup's.
#pragma once

#include <map>
#include <set>
#include <string>

#include "tree.h"

namespace vox::reliability {

struct RewriteStates {
  test::Tree before;  // the tree as planted
  test::Tree after;   // the tree after a clean run of the same command
  // Each backup name with the sources whose previous content may land there
  // (sources that differ only in their extension share one).
  std::map<std::string, std::set<std::string>> backups;
};

// Empty when `now` keeps the rule; otherwise what breaks it. Files with the
// temporary prefix are a breach unless `temporaries_allowed` (after SIGKILL,
// which nothing can clean up after).
std::string CheckNothingLost(const RewriteStates& states, const test::Tree& now,
                             bool temporaries_allowed);

}  // namespace vox::reliability
