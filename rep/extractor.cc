#include "extractor.h"

#include <string_view>

#include "extract_file.h"
#include "line_group.h"
#include "po_extract.h"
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

// Takes /PO out of `args`; true when it was there. A PO file is UTF-8
// without a byte-order mark, which msgfmt refuses: /UTF8 goes with it.
bool TakePoSwitch(std::vector<std::string>* args) {
  bool po = false;
  for (const std::string& a : *args) po |= IsSwitch(a, "PO");
  if (!po) return false;
  std::erase_if(*args, [](const std::string& a) {
    return IsSwitch(a, "PO") || IsSwitch(a, "UTF8") || IsSwitch(a, "UTF-8");
  });
  return true;
}

}  // namespace

int RunExtractor(Disk& disk, const std::vector<std::string>& given) {
  std::vector<std::string> args = given;
  const bool po = TakePoSwitch(&args);
  static constexpr ProgramInfo kInfo{
      .name = "VOXrep",
      .usage = kUsage,
      .follows_redirection = true,
      .rewrites_sources = false,
      .utf8_result = Utf8Result::kWithByteOrderMark,
  };
  // One group serves the whole run; it is emptied at the start of every file.
  LineGroup group;
  if (po) {
    return RunFileFrame(
        disk, kInfo, args,
        [&group](RunContext& ctx, const FileNode& node) { ExtractPoFile(ctx, group, node); },
        WritePoHeader);
  }
  return RunFileFrame(disk, kInfo, args, [&group](RunContext& ctx, const FileNode& node) {
    ExtractFile(ctx, group, node);
  });
}

}  // namespace vox
