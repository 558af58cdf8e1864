// What all four programs share around their own work: the command line, the
// usage screen, the output channel and its one move to standard output, the
// file list, and the exit codes (0, 1 after a reported failure, 2 for a bad
// command line, 201 for a group overflow).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "disk.h"
#include "file_list.h"
#include "folded_names.h"
#include "output_file.h"
#include "process_setup.h"
#include "reporter.h"

namespace vox {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitCommandLine = 2;
// A group overflow (GroupOverflow) ends the run with this message, written
// to the output channel, and this exit code.
inline constexpr std::string_view kOutOfMemory = "*** OUT OF MEMORY ***";
inline constexpr int kExitOverflow = 201;

// What /UTF8 does to the output channel.
enum class Utf8Result {
  kIgnored,            // the switch is accepted and changes nothing
  kConverted,          // converted from the sources' code page
  kWithByteOrderMark,  // converted, after a byte-order mark
};

struct ProgramInfo {
  std::string_view name;     // "VOXswap"
  std::string_view usage;    // the usage screen, lines separated by "\n"
  bool follows_redirection;  // result moves to standard output when that is redirected
  bool rewrites_sources;     // install the signal clean-up of rewrites
  Utf8Result utf8_result = Utf8Result::kIgnored;
};

struct RunContext {
  Disk& disk;           // names.disk(): every change of names goes through it
  FoldedNames& names;   // the run's one lookup of names by folded spelling
  OutputFile& out;      // the output channel: the console or standard output
  OutputFile& console;  // always standard error
  Reporter& reporter;
  const CommandLine& command_line;
  FileStatus out_identity;  // of standard output, when out_is_stdout()

  bool out_is_stdout() const { return &out != &console; }
};

using ProgramBody = std::function<void(RunContext&)>;
using PerFileRoutine = std::function<void(RunContext&, const FileNode&)>;
using FileListRoutine = std::function<void(RunContext&, const FileList&)>;

// Parses the command line, shows the usage screen, moves the output channel,
// runs `body` over one FoldedNames on `disk`, and turns its end into the exit
// code. Never calls exit().
int RunProgram(Disk& disk, const ProgramInfo& info, const std::vector<std::string>& args,
               const ProgramBody& body);

// RunProgram with the file frame: BuildFileList over the patterns, then
// `before` (when given) with the whole list, `per_file` for each listed
// file, except the output file itself, and `after` (when given) with the
// list once every file has been dealt with.
int RunFileFrame(Disk& disk, const ProgramInfo& info, const std::vector<std::string>& args,
                 const PerFileRoutine& per_file, const FileListRoutine& before = {},
                 const FileListRoutine& after = {});

}  // namespace vox
