/*
 * Runs the applier: the shared program frame takes the arguments and is given ApplyAll as the work
 * to do. ApplyAll splits off the applier's own switches, picks the disk layers and passes each
 * translation file, or standard input when none is named, to a single ApplyRun.
 */
#include "applier.h"

#include <string_view>

#include "apply_options.h"
#include "dry_run_disk.h"
#include "held_bytes_disk.h"
#include "paths.h"
#include "po_applier.h"
#include "program_frame.h"
#include "reporter.h"
#include "translation_pass.h"

namespace vox {
namespace {

constexpr std::string_view kUsage =
    "VOXapply v1.2\n"
    "USAGE: \n"
    "VOXapply [voxfile[.ext]] [VOX(language)]\n"
    "\n"
    "Takes the translated line groups from file\n"
    "[voxfile.[ext]] and applies them to the source\n"
    "file.";

constexpr std::string_view kStandardInputName = "(standard input)";

void ApplyAll(RunContext& ctx) {
  const ApplyOptions options = SplitApplySwitches(ctx.command_line.patterns);
  // What is read to tell a PO file from a translation file is read again.
  HeldBytesDisk held(ctx.disk);
  FoldedNames held_names(held);
  // A dry run reads everything and changes nothing on disk.
  DryRunDisk dry_run(held);
  FoldedNames dry_run_names(dry_run);
  // Both name layers end in the same held disk, so a check run sees the same held bytes as a real
  // one.
  FoldedNames& names = options.check ? dry_run_names : held_names;
  Disk& disk = names.disk();
  ApplyRun run(ctx, options, names);
  if (options.translation_files.empty()) {
    ApplyTranslationOrPoFile(run, held, kStandardInput, kStandardInputName);
    return;
  }
  for (const std::string& name : options.translation_files) {
    std::string path;
    // A failure to resolve does not end the attempt: the open decides, and this error only helps
    // to word its reason.
    const int resolve_error = ResolvePathChecked(names, NormalizeSeparators(name), &path);
    Fd fd = -1;
    if (const int error = disk.OpenRead(path, &fd); error != 0) {
      ctx.reporter.Fail(name, ReasonForResolved(error, resolve_error));
      // One file that cannot be opened does not stop those after it.
      continue;
    }
    ApplyTranslationOrPoFile(run, held, fd, name);
    disk.Close(fd);
  }
}

}  // namespace

int RunApplier(Disk& disk, const std::vector<std::string>& args) {
  static constexpr ProgramInfo kInfo{
      .name = "VOXapply",
      .usage = kUsage,
      .follows_redirection = false,
      .rewrites_sources = true,
  };
  return RunProgram(disk, kInfo, args, ApplyAll);
}

}  // namespace vox
