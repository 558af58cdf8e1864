// A source named in a file the applier reads (a translation file's header,
// a PO entry's context): its name resolved as the sources' directory spells
// it, its links followed once, and refused when it cannot be rewritten.
#pragma once

#include <string>
#include <string_view>

#include "safe_rewrite.h"
#include "translation_pass.h"

namespace vox {

struct NamedSource {
  std::string path;     // resolved: the name on disk
  std::string display;  // the name that messages show
  LocatedSource located;
};

// Finds the regular file that `name` names. False, with the reason reported
// under `name` or under the name found, when there is none to rewrite: the
// name holds a NUL byte, it is a backup's, it cannot be found, or it leads
// to a directory or to no regular file.
bool FindNamedSource(ApplyRun& run, std::string_view name, NamedSource* source);

}  // namespace vox
