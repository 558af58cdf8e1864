#include "applier.h"

#include <string_view>

#include "paths.h"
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
constexpr Fd kStandardInput = 0;

void ApplyAll(RunContext& ctx) {
  ApplyRun run(ctx);
  const std::vector<std::string>& names = ctx.command_line.patterns;
  if (names.empty()) {
    ApplyTranslationFile(run, kStandardInput, kStandardInputName);
    return;
  }
  for (const std::string& name : names) {
    std::string path;
    const int resolve_error = ResolvePathChecked(ctx.disk, NormalizeSeparators(name), &path);
    Fd fd = -1;
    if (const int error = ctx.disk.OpenRead(path, &fd); error != 0) {
      ctx.reporter.Fail(name, ReasonForResolved(error, resolve_error));
      continue;
    }
    ApplyTranslationFile(run, fd, name);
    ctx.disk.Close(fd);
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
