#include "scenarios.h"

#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "applier.h"
#include "sources.h"
#include "switcher.h"

namespace vox::reliability {
namespace {

using test::Directory;
using test::File;
using test::Tree;

// Longer than the programs' 64 KiB buffers, so that failures also strike in
// the middle of reading and writing it.
std::string LongSource() {
  std::string text;
  for (int i = 0; i < 1400; ++i) {
    text += GroupUs("Line " + std::to_string(i), "Zeile " + std::to_string(i));
    text += "? i\r\n";
  }
  return text;
}

Tree Sources() {
  return {
      {"A.PRG", File(GroupUs("Hello", "Hallo") + "x := 1\r\n")},
      {"A.CH", File(GroupUs("Bye", "Tschuess"))},
      {"B.PRG", File(GroupUs("Yes", "Ja", "\n") + "return\n", 0640)},
      {"b.BAK", File("older backup of B\r\n")},
      {"sub", Directory()},
      {"sub/C.PRG", File(LongSource())},
  };
}

const std::map<std::string, std::set<std::string>> kBackups = {
    {"A.bak", {"A.PRG", "A.CH"}},
    {"b.BAK", {"B.PRG"}},
    {"sub/C.bak", {"sub/C.PRG"}},
};

}  // namespace

Scenario SwapScenario() {
  return {"swap", "VOXswap", RunSwitcher, {"*.*", "SUB/*.*", "VOX(de)"}, Sources(), kBackups};
}

Scenario ApplyScenario() {
  const std::string de_group = GroupHeader(1, 2) + "  ? 'Hallo'  && VOX(de)\r\n" +
                               "? 'Hello'  && VOX(us)\r\n" + GroupHeader(0, 0);
  std::string vox = FileHeader("A.PRG") + de_group;
  vox += FileHeader("a.ch") + de_group;
  vox += FileHeader("B.PRG") + de_group;
  vox += FileHeader("sub\\C.PRG");
  for (unsigned long first : {1ul, 1000ul, 4199ul}) {
    vox += GroupHeader(first, 2) + "  ? 'Neu'  && VOX(de)\r\n" + "? 'New'  && VOX(us)\r\n";
  }
  vox += GroupHeader(0, 0);
  Tree tree = Sources();
  tree["t.vox"] = File(vox);
  // Its groups go by their line numbers: the file mechanics are what is tested.
  return {"apply", "VOXapply", RunApplier, {"t.vox", "VOX(de)", "/FORCE"}, tree, kBackups};
}

}  // namespace vox::reliability
