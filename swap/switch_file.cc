#include "switch_file.h"

#include <string>
#include <string_view>

#include "failure.h"
#include "line_reader.h"
#include "long_line_message.h"
#include "output_file.h"
#include "paths.h"
#include "reporter.h"
#include "safe_rewrite.h"
#include "translation_file_skip.h"

namespace vox {

namespace {

// Switches the source that `rewrite` has begun; what it saw goes to `note`
// unless something about the source is reported.
void Switch(RunContext& ctx, const FileNode& node, LineSwitcher& switcher, NewLanguageNote& note,
            SourceRewrite& rewrite) {
  LineReader& in = rewrite.reader();
  const SwitchEnd end = switcher.Switch(in, rewrite.writer(), ctx.command_line.tag);
  if (in.error() != 0 || end.reason != SwitchEnd::Reason::kDone) note.BeforeMessage(ctx, node);
  if (in.error() != 0) {
    ctx.reporter.Fail(node.FullName(), in.ErrorText());
    return;
  }
  switch (end.reason) {
    case SwitchEnd::Reason::kDone:
      break;
    case SwitchEnd::Reason::kTooLong:
      WriteLineTooLong(ctx.console, node.name, end.lines, kScanningAbortedLoud);
      ctx.reporter.MarkFailed();
      return;
    case SwitchEnd::Reason::kLongOutput:
      ctx.reporter.Fail(node.FullName(), AtLine(end.line, kLongOutput));
      return;
    case SwitchEnd::Reason::kHiddenText:
      ctx.reporter.Fail(node.FullName(), AtLine(end.line, kHiddenText));
      return;
    case SwitchEnd::Reason::kTranslationFile:
      ReportTranslationFile(ctx.reporter, node);
      return;
  }
  if (const int error = rewrite.Commit(); error != 0) {
    note.BeforeMessage(ctx, node);
    ctx.reporter.Fail(rewrite.ShownName(node.FullName()), error);
    return;
  }
  note.Switched(end.had_language, end.had_group);
}

}  // namespace

void SwitchFile(RunContext& ctx, const FileNode& node, LineSwitcher& switcher,
                NewLanguageNote& note) {
  // Backups are skipped without a trace.
  if (IsBackupName(node.name)) return;

  // Abandoned by its destructor on every way out but a successful Commit.
  SourceRewrite rewrite(ctx.names);
  // Nothing here asks which file the new content is.
  rewrite.set_new_identity_wanted(false);
  rewrite.set_wait_note([&] {
    note.BeforeMessage(ctx, node);
    ctx.reporter.Note(node.FullName() + ": " + std::string(kWaitingNote));
  });
  if (const int error = rewrite.BeginListed(node.path); error != 0) {
    note.BeforeMessage(ctx, node);
    ctx.reporter.Fail(rewrite.ShownName(node.FullName()), error);
    return;
  }
  try {
    Switch(ctx, node, switcher, note, rewrite);
  } catch (...) {
    // A group overflow or a failure ends the run with a message.
    note.BeforeMessage(ctx, node);
    throw;
  }
}

}  // namespace vox
