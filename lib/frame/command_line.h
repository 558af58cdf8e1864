// The command line shared by all four programs.
#pragma once

#include <string>
#include <vector>

#include "text.h"

namespace vox {

class OutputFile;

struct CommandLine {
  LanguageTag tag;                    // "VOX(us)" when none is given
  std::vector<std::string> patterns;  // every other parameter, as typed, in order
  bool add_flag = false;
  bool new_flag = false;
};

enum class ParseOutcome {
  kRun,      // run with the parsed values
  kUsage,    // no parameter, or a help switch: the usage screen on the console, exit 0
  kHelp,     // --help: the usage screen on standard output, exit 0
  kVersion,  // --version: the version on standard output, exit 0
  kError,    // bad language parameter: message written, then the usage screen, exit 2
};

// Longest language code accepted; a longer one could not be read back after
// the writers' separator.
inline constexpr size_t kMaxCodeLength = 12;
inline constexpr std::string_view kLanguageError = "VOX(): ERROR in language parameter";

// `args` are the parameters without the program name. On kError the message
// (without line end) has been written to `console`.
ParseOutcome ParseCommandLine(const std::vector<std::string>& args, OutputFile& console,
                              CommandLine* result);

}  // namespace vox
