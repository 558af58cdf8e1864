// The trees that the in-process failure and crash tests run VOXswap and
// VOXapply over: four sources in two directories, two of them sharing a
// backup name, one with an older backup, one longer than the read buffers.
#pragma once

#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "disk.h"
#include "in_directory.h"
#include "tree.h"

namespace vox::reliability {

using Runner = std::function<int(Disk&, const std::vector<std::string>&)>;

struct Scenario {
  std::string name;
  std::string program;  // the prefix of its console lines
  Runner run;
  std::vector<std::string> args;
  test::Tree tree;
  std::map<std::string, std::set<std::string>> backups;
};

// A.PRG and A.CH share A.bak, B.PRG (an LF file with its own permission bits)
// has an older backup spelled b.BAK, and sub/C.PRG is long; the switcher's
// pattern spells the directory SUB.
Scenario SwapScenario();
// The same sources, and a translation file that names each of them (one in
// another case, one with DOS separators).
Scenario ApplyScenario();

// A scenario run with or without hard links, named for the test it makes.
struct Variant {
  const char* name;
  Scenario (*scenario)();
  bool hard_links;  // false: every link fails as on a file system without them
};

inline std::ostream& operator<<(std::ostream& out, const Variant& v) { return out << v.name; }

// Each scenario with and without hard links.
inline constexpr Variant kVariants[] = {
    {"swap", SwapScenario, true},
    {"swap_without_hard_links", SwapScenario, false},
    {"apply", ApplyScenario, true},
    {"apply_without_hard_links", ApplyScenario, false},
};

}  // namespace vox::reliability
