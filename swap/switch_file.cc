#include "switch_file.h"

#include <string>
#include <string_view>

#include "line_reader.h"
#include "long_line_message.h"
#include "output_file.h"
#include "paths.h"
#include "reporter.h"
#include "safe_rewrite.h"

namespace vox {
namespace {

// The name a failure message shows: the listed file, unless the failure
// concerns another file of the rewrite (the backup, a temporary file).
std::string ShownName(const FileNode& node, const SourceRewrite& rewrite) {
  const std::string& failed = rewrite.failed_path();
  if (failed.empty() || failed == node.path || failed == rewrite.target_path())
    return node.FullName();
  return failed;
}

}  // namespace

void SwitchFile(RunContext& ctx, const FileNode& node, LineSwitcher& switcher) {
  // Backups are skipped without a trace.
  if (IsBackupName(node.name)) return;

  // Abandoned by its destructor on every way out but a successful Commit.
  SourceRewrite rewrite(ctx.disk);
  if (const int error = rewrite.Begin(node.path); error != 0) {
    ctx.reporter.Fail(ShownName(node, rewrite), error);
    return;
  }

  LineReader& in = rewrite.reader();
  uint64_t lines = 0;
  const ReadResult end = switcher.Switch(in, rewrite.writer(), ctx.command_line.tag, &lines);
  if (const int error = in.error(); error != 0) {
    ctx.reporter.Fail(node.FullName(), error);
    return;
  }
  if (end == ReadResult::kTooLong) {
    WriteLineTooLong(ctx.console, node.name, lines, kScanningAbortedLoud);
    ctx.reporter.MarkFailed();
    return;
  }
  if (const int error = rewrite.Commit(); error != 0)
    ctx.reporter.Fail(ShownName(node, rewrite), error);
}

}  // namespace vox
