// A translation file among the sources that VOXrep and VOXswap read: it is
// no source and is skipped with one console line.
#pragma once

#include <string_view>

#include "file_list.h"
#include "reporter.h"

namespace vox {

inline constexpr std::string_view kTranslationFileSkipped = "skipped, it is a translation file";

// A failure (exit code 1) when the file was named, a note when a wildcard
// matched it.
void ReportTranslationFile(Reporter& reporter, const FileNode& node);

}  // namespace vox
