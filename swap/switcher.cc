/*
 * Runs the switch over the listed files by handing the frame three callbacks, which share one
 * LineSwitcher and one note about a language the sources lack.
 */
#include "switcher.h"

#include <memory>
#include <string>
#include <string_view>

#include "line_switcher.h"
#include "new_language_note.h"
#include "program_frame.h"
#include "switch_file.h"

namespace vox {
namespace {

constexpr std::string_view kUsage =
    "VOXswap v1.2\n"
    "USAGE: \n"
    "VOXswap voxfile[.ext] [VOX(language)]\n"
    "\n"
    "Switches all the annotated lines in the files\n"
    "denoted by voxfile[.ext] so that the current\n"
    "language is the one specified in the command\n"
    "line.";

}  // namespace

int RunSwitcher(Disk& disk, const std::vector<std::string>& args) {
  static constexpr ProgramInfo kInfo{
      .name = "VOXswap",
      .usage = kUsage,
      .follows_redirection = false,
      .rewrites_sources = true,
  };
  // One group for the whole run, as large as its capacity; kept off the stack.
  auto switcher = std::make_unique<LineSwitcher>();
  NewLanguageNote note;
  // The callbacks hold the switcher and the note by reference, so both must outlive this call.
  // Start has to run before the first SwitchFile: a message there makes the note search the list
  // through a pointer that is null until then.
  return RunFileFrame(
      disk, kInfo, args,
      [&](RunContext& ctx, const FileNode& node) { SwitchFile(ctx, node, *switcher, note); },
      [&](RunContext&, const FileList& files) { note.Start(files); },
      [&](RunContext& ctx, const FileList&) { note.Finish(ctx); });
}

}  // namespace vox
