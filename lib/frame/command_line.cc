#include "command_line.h"

#include "output_file.h"

namespace vox {
namespace {

bool IsOneOf(const std::string& p, std::initializer_list<std::string_view> words) {
  for (std::string_view w : words)
    if (p == w) return true;
  return false;
}

// A code that every writer's line can carry and every reader takes back: at
// most kMaxCodeLength characters after the separator, no "&&" (an annotation
// is read from the last "&&" of its line) and no line end, which would split
// the line that the tag is written into.
bool CodeReadsBack(std::string_view code) {
  return !code.empty() && code.size() <= kMaxCodeLength &&
         code.find("&&") == std::string_view::npos &&
         code.find_first_of("\r\n") == std::string_view::npos;
}

bool IsSwitchLead(char c) { return c == '/' || c == '+' || c == '-'; }

// "/WORD", "+WORD" or "-WORD" at the start of the upper-cased `p`: a switch
// with a value after its word.
bool StartsWithSwitch(std::string_view p, std::string_view word) {
  return !p.empty() && IsSwitchLead(p[0]) && p.substr(1).starts_with(word);
}

constexpr FlagSwitch<CommandLine> kCommonSwitches[] = {
    {"ADD", &CommandLine::add_flag},
    {"NEW", &CommandLine::new_flag},
    {"UTF8", &CommandLine::utf8},
    {"UTF-8", &CommandLine::utf8},
};

}  // namespace

bool IsSwitch(std::string_view parameter, std::string_view word) {
  if (parameter.size() != word.size() + 1 || !IsSwitchLead(parameter[0])) return false;
  return UpCaseCp437(parameter.substr(1)) == word;
}

ParseOutcome ParseCommandLine(const std::vector<std::string>& args, OutputFile& console,
                              CommandLine* result) {
  *result = CommandLine{};
  if (args.empty()) return ParseOutcome::kUsage;
  for (const std::string& arg : args) {
    // Upper-cased only to recognise switches and language parameters; a
    // pattern keeps the spelling the user typed.
    const std::string p = UpCaseCp437(arg);
    if (p.starts_with("VOX(")) {
      const size_t close = p.find(')', 4);
      if (close == std::string::npos || !CodeReadsBack(std::string_view(p).substr(4, close - 4))) {
        console.Write(kLanguageError);
        return ParseOutcome::kError;
      }
      result->tag = CutTag("VOX(" + LowCaseCp437(p.substr(4, close - 4)) + ")");
      result->tag_given = true;
    } else if (IsOneOf(p, {"-H", "/H", "-?", "/?"})) {
      return ParseOutcome::kUsage;
    } else if (p == "--HELP") {
      return ParseOutcome::kHelp;
    } else if (p == "--VERSION") {
      return ParseOutcome::kVersion;
    } else if (SetSwitchFlag(p, kCommonSwitches, result)) {
      // its flag is set
    } else if (StartsWithSwitch(p, "CP=")) {
      result->code_page = FindCodePage(std::string_view(p).substr(4));
      if (result->code_page == nullptr) {
        console.WriteLine(kCodePageError);
        return ParseOutcome::kError;
      }
    } else {
      result->patterns.push_back(arg);
    }
  }
  if (result->tag.empty()) result->tag = kDefaultTag;
  return ParseOutcome::kRun;
}

}  // namespace vox
