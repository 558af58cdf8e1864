// One pass over a translation file: every section's groups are written into
// the source that its file header names, the sources one after another.
#pragma once

#include <string_view>

#include "apply_options.h"
#include "disk.h"
#include "folded_names.h"
#include "program_frame.h"
#include "rewritten_sources.h"

namespace vox {

// What the passes over several translation files share.
struct ApplyRun {
  ApplyRun(RunContext& context, const ApplyOptions& apply_options, FoldedNames& files)
      : ctx(context), options(apply_options), names(files), disk(files.disk()) {}
  RunContext& ctx;
  const ApplyOptions& options;
  FoldedNames& names;  // the names of the files below
  Disk& disk;          // for every file the run reads or writes
  RewrittenSources rewritten;
};

// Reads the translation file open on `fd` (not closed here); `vox_name` is
// the name that messages show for it.
void ApplyTranslationFile(ApplyRun& run, Fd fd, std::string_view vox_name);

}  // namespace vox
