// The command line shared by all four programs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "code_page.h"
#include "text.h"

namespace vox {

class OutputFile;

struct CommandLine {
  LanguageTag tag;                    // "VOX(us)" when none is given
  bool tag_given = false;             // a language parameter was given
  std::vector<std::string> patterns;  // every other parameter, as typed, in order
  bool add_flag = false;
  bool new_flag = false;
  // /CP=nnn: the sources' code page (VOXswap moves bytes and needs none).
  const CodePage* code_page = &DefaultCodePage();
  // /UTF8: the result in UTF-8, converted from the code page (VOXrep, VOXclean).
  bool utf8 = false;
};

enum class ParseOutcome {
  kRun,      // run with the parsed values
  kUsage,    // no parameter, or a help switch: the usage screen on the console, exit 0
  kHelp,     // --help: the usage screen on standard output, exit 0
  kVersion,  // --version: the version on standard output, exit 0
  kError,    // bad language or code page parameter: message written, then the usage screen, exit 2
};

// Longest language code accepted; a longer one could not be read back after
// the writers' separator.
inline constexpr size_t kMaxCodeLength = 12;
inline constexpr std::string_view kLanguageError = "VOX(): ERROR in language parameter";
// Written with a line end, before the usage screen.
inline constexpr std::string_view kCodePageError =
    "ERROR in code page parameter; known pages: 437, 850, 852, 857, 858, 866, 1250, 1251, "
    "1252, 8859-1, 8859-2, 8859-15";

// "/WORD", "+WORD" or "-WORD", in any case: how every switch is written.
bool IsSwitch(std::string_view parameter, std::string_view word);

// A switch that sets a flag of a program's options. The common ones set
// those of CommandLine; a program takes its own from the patterns with a
// table of its own.
template <typename Options>
struct FlagSwitch {
  std::string_view word;
  bool Options::*flag;
};

// Sets the flag of the switch of `table` that `parameter` is; false when it
// is none of them.
template <typename Options, size_t N>
bool SetSwitchFlag(std::string_view parameter, const FlagSwitch<Options> (&table)[N],
                   Options* options) {
  for (const FlagSwitch<Options>& s : table) {
    if (IsSwitch(parameter, s.word)) {
      options->*s.flag = true;
      return true;
    }
  }
  return false;
}

// `args` are the parameters without the program name. On kError the message
// has been written to `console` (the language one without line end).
ParseOutcome ParseCommandLine(const std::vector<std::string>& args, OutputFile& console,
                              CommandLine* result);

}  // namespace vox
