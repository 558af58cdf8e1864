/*
 * Hands the run frame a description of the program and a callback that lists each file passed to
 * it, with one line group shared by the whole run.
 */
#include "cleaner.h"

#include <memory>

#include "clean_file.h"
#include "line_group.h"
#include "program_frame.h"

namespace vox {
namespace {

constexpr std::string_view kUsage =
    "VOXclean v1.2\n"
    "USAGE: \n"
    "VOXclean [wildcard[.ext]] [VOX(language)] [>file]\n"
    "\n"
    "Scans all the source files identified by\n"
    "[wildcard.[ext]] and writes into the standard\n"
    "output all the lines in each file but those that\n"
    "have a language annotation that are different\n"
    "from VOX(language) and the language independent\n"
    "annotation VOX().";

}  // namespace

int RunCleaner(Disk& disk, const std::vector<std::string>& args) {
  static constexpr ProgramInfo kInfo{
      .name = "VOXclean",
      .usage = kUsage,
      .follows_redirection = true,
      .rewrites_sources = false,
      .utf8_result = Utf8Result::kConverted,
  };
  // One group serves the whole run; it is large, so it lives on the heap.
  auto group = std::make_unique<LineGroup>();
  // The callback borrows the group by reference, so it must not be called after this function
  // returns.
  return RunFileFrame(disk, kInfo, args, [&group](RunContext& ctx, const FileNode& node) {
    // CleanListing empties the group on construction, so entries left by one listing do not enter
    // the next.
    CleanFile(ctx, node, *group);
  });
}

}  // namespace vox
