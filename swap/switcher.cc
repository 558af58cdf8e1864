#include "switcher.h"

#include <memory>
#include <string>
#include <string_view>

#include "language_scan.h"
#include "line_switcher.h"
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
  return RunFileFrame(
      disk, kInfo, args,
      [&switcher](RunContext& ctx, const FileNode& node) { SwitchFile(ctx, node, *switcher); },
      [](RunContext& ctx, const std::vector<FileNode>& files) {
        const std::string_view tag = ctx.command_line.tag;
        if (files.empty() || LanguageMayStandInAGroup(ctx.disk, files, tag)) return;
        // A new language is a legitimate step, but most often a typing error.
        std::string note(tag);
        note += " stands in no line group of these files: it is added to every group";
        ctx.reporter.Note(note);
      });
}

}  // namespace vox
