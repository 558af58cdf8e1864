#include "translation_pass.h"

#include <cerrno>
#include <optional>
#include <string>

#include "line_reader.h"
#include "paths.h"
#include "reporter.h"
#include "source_in_hand.h"
#include "translation_file.h"

namespace vox {
namespace {

// The directory part as the header spells it, the file name as on disk.
std::string DisplayName(std::string_view header_name, std::string_view normalized,
                        std::string_view resolved) {
  std::string name(header_name.substr(0, DirectoryPart(normalized).size()));
  name.append(resolved.substr(DirectoryPart(resolved).size()));
  return name;
}

// Opens the source that a file header names, or reports why its section is
// skipped.
void OpenSource(ApplyRun& run, const std::string& header_name,
                std::optional<SourceInHand>* source) {
  Disk& disk = run.ctx.disk;
  Reporter& reporter = run.ctx.reporter;
  // No file name holds a NUL byte: the system would take the name as ending
  // there and rewrite a file that the header does not name.
  if (header_name.find('\0') != std::string::npos) {
    reporter.Fail(header_name, EINVAL);
    return;
  }
  const std::string normalized = NormalizeSeparators(header_name);
  std::string path;
  const int resolve_error = ResolvePathChecked(disk, normalized, &path);
  const std::string display = DisplayName(header_name, normalized, path);

  // The backup of a backup is the file itself.
  if (IsBackupName(path)) {
    reporter.Fail(display, "is a backup file, section skipped");
    return;
  }
  FileStatus status;
  if (const int error = disk.Stat(path, &status); error != 0) {
    reporter.Fail(display, ReasonForResolved(error, resolve_error));
    return;
  }
  if (status.is_directory) {
    reporter.Fail(display, EISDIR);
    return;
  }
  if (!status.is_regular) {
    reporter.Fail(display, "not a regular file, section skipped");
    return;
  }
  // A second section for one source would apply line numbers of its old
  // content to the new one.
  if (run.rewritten.Contains(status)) {
    reporter.Fail(display, "already rewritten in this run, section skipped");
    return;
  }

  source->emplace(disk, display);
  const int error = (*source)->Begin(path);
  // A link to a backup would make the backup and the source one file.
  if (IsBackupName((*source)->rewrite().target_path())) {
    reporter.Fail(display, "is a link to a backup file, section skipped");
    source->reset();
  } else if (error != 0) {
    const std::string& failed = (*source)->rewrite().failed_path();
    reporter.Fail(failed.empty() || failed == path ? display : failed, error);
    source->reset();
  }
}

// Completes the source in hand, if any, and lets it go.
void CompleteSource(ApplyRun& run, std::optional<SourceInHand>* source) {
  if (!source->has_value()) return;
  std::string failed_file;
  if (const int error = (*source)->Complete(&failed_file); error != 0) {
    run.ctx.reporter.Fail(failed_file, error);
  } else {
    run.rewritten.Add((*source)->rewrite().original());
    run.rewritten.Add((*source)->rewrite().rewritten());
  }
  source->reset();
}

}  // namespace

void ApplyTranslationFile(ApplyRun& run, Fd fd, std::string_view vox_name) {
  const std::string_view tag = run.ctx.command_line.tag;
  Reporter& reporter = run.ctx.reporter;
  LineReader lines(run.ctx.disk, fd);
  TranslationReader reader(lines, run.group);
  // Destroyed without completion (a group overflow), it abandons the rewrite.
  std::optional<SourceInHand> source;

  for (;;) {
    switch (reader.Next()) {
      case TranslationReader::Item::kFileHeader:
        CompleteSource(run, &source);
        OpenSource(run, reader.file_name(), &source);
        if (!source.has_value()) reader.SkipSection();
        break;

      case TranslationReader::Item::kGroup:
        if (!source.has_value()) {
          run.group.Clear();
        } else if (!source->ApplyGroup(run.group, reader.group_first(), reader.group_count(),
                                       tag)) {
          reporter.Fail(source->display(),
                        "group for line " + std::to_string(reader.group_first()) +
                            " lies more than " + std::to_string(kMaxLinesBeyondEnd) +
                            " lines beyond the end of the file, rest of section skipped");
          reader.SkipSection();
        }
        break;

      case TranslationReader::Item::kEnd:
        if (const int error = lines.error(); error != 0) {
          // The section in hand may be cut short: its source stays as it was.
          reporter.Fail(vox_name, error);
          source.reset();
          return;
        }
        if (reader.too_long_line() != 0) {
          reporter.Fail(vox_name, "line " + std::to_string(reader.too_long_line()) +
                                      " is too long, reading stopped");
        }
        CompleteSource(run, &source);
        return;
    }
  }
}

}  // namespace vox
