/*
 * Words both kinds of skip alike; only that of a named file marks the run as failed.
 */
#include "translation_file_skip.h"

#include <string>

namespace vox {

void ReportTranslationFile(Reporter& reporter, const FileNode& node) {
  std::string full_name = node.FullName();
  if (node.named) {
    reporter.Fail(full_name, kTranslationFileSkipped);
    return;
  }
  // Note takes no file name, so the text carries it.
  full_name += ": ";
  full_name += kTranslationFileSkipped;
  reporter.Note(full_name);
}

}  // namespace vox
