// ParseCommandLine over arbitrary parameter lists (the input split at NUL
// bytes), compared with a direct reading of the rules, and the promise made
// to the writers: a language tag from the command line reads back after the
// separator.
//
// Input: the parameters, separated by NUL bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "code_page.h"
#include "command_line.h"
#include "fuzz_check.h"
#include "output_file.h"
#include "sandbox_disk.h"
#include "source_line.h"

namespace vox::fuzz {
namespace {

bool IsOneOf(const std::string& p, std::initializer_list<std::string_view> words) {
  for (const std::string_view w : words)
    if (p == w) return true;
  return false;
}

// The parameters in order; the first that decides the outcome wins.
ParseOutcome Reference(const std::vector<std::string>& args, CommandLine* want) {
  *want = CommandLine{};
  if (args.empty()) return ParseOutcome::kUsage;
  for (const std::string& arg : args) {
    const std::string p = UpCaseCp437(arg);
    if (p.size() >= 4 && p.compare(0, 4, "VOX(") == 0) {
      const size_t close = p.find(')', 4);
      if (close == std::string::npos) return ParseOutcome::kError;
      const std::string code = p.substr(4, close - 4);
      // The code must come back from a written line: short enough for the
      // annotation reader's 20 characters after the separator, no "&&" and no
      // line end.
      if (code.empty() || code.size() > 12 || code.find("&&") != std::string::npos ||
          code.find_first_of("\r\n") != std::string::npos)
        return ParseOutcome::kError;
      want->tag = "VOX(" + LowCaseCp437(code) + ")";
    } else if (IsOneOf(p, {"-H", "/H", "-?", "/?"})) {
      return ParseOutcome::kUsage;
    } else if (p == "--HELP") {
      return ParseOutcome::kHelp;
    } else if (p == "--VERSION") {
      return ParseOutcome::kVersion;
    } else if (IsOneOf(p, {"/ADD", "+ADD", "-ADD"})) {
      want->add_flag = true;
    } else if (IsOneOf(p, {"/NEW", "+NEW", "-NEW"})) {
      want->new_flag = true;
    } else if (IsOneOf(p, {"/UTF8", "+UTF8", "-UTF8", "/UTF-8", "+UTF-8", "-UTF-8"})) {
      want->utf8 = true;
    } else if (p.size() >= 4 && (p[0] == '/' || p[0] == '+' || p[0] == '-') &&
               p.compare(1, 3, "CP=") == 0) {
      // A page by its number; an ISO page also as ISO8859-n, ISO-8859-n or
      // its Windows number. Any other spelling is an error.
      const std::string page = p.substr(4);
      const std::pair<std::string_view, std::string_view> iso[] = {
          {"8859-1", "28591"}, {"8859-2", "28592"}, {"8859-15", "28605"}};
      want->code_page = nullptr;
      for (const CodePage& known : CodePages()) {
        if (page == known.name) want->code_page = &known;
        for (const auto& [name, number] : iso)
          if (known.name == name && (page == "ISO" + std::string(name) ||
                                     page == "ISO-" + std::string(name) || page == number))
            want->code_page = &known;
      }
      if (want->code_page == nullptr) return ParseOutcome::kError;
    } else {
      want->patterns.push_back(arg);
    }
  }
  if (want->tag.empty()) want->tag = "VOX(us)";
  return ParseOutcome::kRun;
}

std::string Show(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& a : args) text += " \"" + Escape(a) + "\"";
  return text;
}

void Check(const std::vector<std::string>& args) {
  const auto where = [&]() -> std::string { return "parameters" + Show(args); };
  SandboxDisk capture;
  CommandLine got;
  ParseOutcome outcome;
  {
    OutputFile console(capture, 2, LineEnd::kLf);
    outcome = ParseCommandLine(args, console, &got);
  }
  CommandLine want;
  const ParseOutcome want_outcome = Reference(args, &want);
  FUZZ_CHECK(outcome == want_outcome,
             "outcome " + std::to_string(static_cast<int>(outcome)) + ", expected " +
                 std::to_string(static_cast<int>(want_outcome)) + "; " + where());
  // Only a bad language or code page parameter writes, and only its message:
  // the language's without line end, the code page's with one.
  const std::string& console_text = capture.console();
  const std::string code_page_error = std::string(kCodePageError) + "\n";
  FUZZ_CHECK(outcome == ParseOutcome::kError
                 ? console_text == kLanguageError || console_text == code_page_error
                 : console_text.empty(),
             "console \"" + Escape(console_text) + "\"; " + where());
  if (outcome != ParseOutcome::kRun) return;

  FUZZ_CHECK(got.tag == want.tag, "tag \"" + Escape(got.tag) + "\"; " + where());
  FUZZ_CHECK(got.patterns == want.patterns, "patterns" + Show(got.patterns) + "; " + where());
  FUZZ_CHECK(got.add_flag == want.add_flag && got.new_flag == want.new_flag &&
                 got.utf8 == want.utf8 && got.code_page == want.code_page,
             "flags; " + where());

  // The tag is in normal form, can stand inside a line of any file, and
  // survives the separator.
  FUZZ_CHECK(got.tag.size() <= 4 + kMaxCodeLength + 1, "tag too long; " + where());
  FUZZ_CHECK(got.tag.find_first_of("\r\n") == std::string::npos,
             "line end in tag \"" + Escape(got.tag) + "\"; " + where());
  size_t position = 0;
  LanguageTag read_back;
  const std::string written = "? x" + std::string(kSeparator) + got.tag;
  FUZZ_CHECK(FindAnnotation(written, &position, &read_back) && read_back == got.tag,
             "tag \"" + Escape(got.tag) + "\" does not read back from \"" + Escape(written) +
                 "\"; " + where());
  // Given again, the tag names the same language.
  CommandLine again;
  SandboxDisk quiet;
  OutputFile quiet_out(quiet, 2, LineEnd::kLf);
  FUZZ_CHECK(
      ParseCommandLine({got.tag}, quiet_out, &again) == ParseOutcome::kRun && again.tag == got.tag,
      "tag \"" + Escape(got.tag) + "\" given again; " + where());
}

}  // namespace
}  // namespace vox::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (!bytes.empty()) {
    size_t start = 0;
    for (;;) {
      const size_t nul = bytes.find('\0', start);
      args.emplace_back(bytes.substr(start, nul == std::string_view::npos ? nul : nul - start));
      if (nul == std::string_view::npos) break;
      start = nul + 1;
    }
  }
  vox::fuzz::Check(args);
  return 0;
}
