#include "extractor.h"

#include <string_view>

#include "extract_file.h"
#include "line_group.h"
#include "program_frame.h"

namespace vox {
namespace {

constexpr std::string_view kUsage =
    "VOXrep v1.2\n"
    "USAGE: \n"
    "VOXrep wildcard[.ext] [options] [VOX(lang)] [>file]\n"
    "\n"
    "Extracts from all the xBase[.prg] program files in\n"
    "the current directory all lines that contain text\n"
    "strings, and writes them to the standard output.";

}  // namespace

int RunExtractor(Disk& disk, const std::vector<std::string>& args) {
  static constexpr ProgramInfo kInfo{
      .name = "VOXrep",
      .usage = kUsage,
      .follows_redirection = true,
      .rewrites_sources = false,
      .utf8_result = Utf8Result::kWithByteOrderMark,
  };
  // One group serves the whole run; it is emptied at the start of every file.
  LineGroup group;
  return RunFileFrame(disk, kInfo, args, [&group](RunContext& ctx, const FileNode& node) {
    ExtractFile(ctx, group, node);
  });
}

}  // namespace vox
