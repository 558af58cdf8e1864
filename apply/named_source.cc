#include "named_source.h"

#include <cerrno>

#include "paths.h"
#include "reporter.h"

namespace vox {
namespace {

// The directory part as `name` spells it, the file name as on disk.
std::string DisplayName(std::string_view name, std::string_view normalized,
                        std::string_view resolved) {
  std::string display(name.substr(0, DirectoryPart(normalized).size()));
  display.append(resolved.substr(DirectoryPart(resolved).size()));
  return display;
}

}  // namespace

bool FindNamedSource(ApplyRun& run, std::string_view name, NamedSource* source) {
  Reporter& reporter = run.ctx.reporter;
  // No file name holds a NUL byte: the system would take the name as ending
  // there and rewrite a file that was not named.
  if (name.find('\0') != std::string_view::npos) {
    reporter.Fail(name, EINVAL);
    return false;
  }
  const std::string normalized = NormalizeSeparators(name);
  const int resolve_error = ResolvePathChecked(run.names, normalized, &source->path);
  source->display = DisplayName(name, normalized, source->path);
  const std::string& display = source->display;

  // The backup of a backup is the file itself.
  if (IsBackupName(source->path)) {
    reporter.Fail(display, "is a backup file, section skipped");
    return false;
  }
  // Its links followed once, here: the rewrite begins from what is found.
  // A name that its resolution has just looked at is no link when that look
  // says so.
  LocatedSource& located = source->located;
  if (run.names.LastLooked(source->path, &located.status) && !located.status.is_symlink) {
    located.target = source->path;
  } else if (const int error = LocateSource(run.disk, source->path, &located); error != 0) {
    reporter.Fail(display, ReasonForResolved(error, resolve_error));
    return false;
  }
  if (located.status.is_directory) {
    reporter.Fail(display, EISDIR);
    return false;
  }
  if (!located.status.is_regular) {
    reporter.Fail(display, "not a regular file, section skipped");
    return false;
  }
  return true;
}

}  // namespace vox
