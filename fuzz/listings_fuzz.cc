// VOXclean and VOXrep, run in-process over arbitrary sources in a scratch
// directory: they end normally and never change, create or remove a file,
// whatever the sources hold (read-only files, links, backups, long lines,
// overflowing groups included); a line of 210 characters or more in a source
// that they read is reported under its number.
//
// Input: byte 0 chooses the language, the switches and the pattern; the rest
// is split at its first two NUL bytes into three sources.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cleaner.h"
#include "extractor.h"
#include "fuzz_check.h"
#include "fuzz_scratch.h"
#include "in_directory.h"
#include "sandbox_disk.h"
#include "tree.h"

namespace vox::fuzz {
namespace {

using test::File;
using test::Link;
using test::Plant;
using test::Snapshot;
using test::Tree;

constexpr const char* kTags[] = {"VOX(us)", "VOX(DE)", "vox(fr)", "VOX(x&y)"};
constexpr const char* kPatterns[] = {"*.*", "*.PRG", "sub/*", "*"};

std::vector<std::string_view> SplitSources(std::string_view bytes) {
  std::vector<std::string_view> parts;
  for (int i = 0; i < 2; ++i) {
    const size_t nul = bytes.find('\0');
    if (nul == std::string_view::npos) break;
    parts.push_back(bytes.substr(0, nul));
    bytes.remove_prefix(nul + 1);
  }
  parts.push_back(bytes);
  return parts;
}

// The number of the first line of 210 characters or more in `source`, by
// the line rule, or 0 when there is none or when a byte of the source would
// be refused (an LF without CR or a CR without LF in a file with a CR; NUL
// bytes never reach a source here).
uint64_t FirstLongLine(std::string_view source) {
  const bool cr_file = source.find('\r') != std::string_view::npos;
  if (cr_file) {
    for (size_t i = 0; i < source.size(); ++i) {
      if (source[i] == '\r' && (i + 1 == source.size() || source[i + 1] != '\n')) return 0;
      if (source[i] == '\n' && (i == 0 || source[i - 1] != '\r')) return 0;
    }
  }
  const std::string_view end = cr_file ? "\r\n" : "\n";
  uint64_t number = 0;
  while (!source.empty()) {
    ++number;
    const size_t at = source.find(end);
    if ((at == std::string_view::npos ? source.size() : at) >= 210) return number;
    if (at == std::string_view::npos) break;
    source.remove_prefix(at + end.size());
  }
  return 0;
}

void Check(uint8_t options, std::string_view bytes) {
  const std::vector<std::string_view> sources = SplitSources(bytes);
  const test::ScratchDir& dir = Scratch();
  dir.Clear();
  Tree planted = {
      {"a.prg", File(sources[0])},
      {"ro.prg", File(sources[0], 0444)},
      {".hidden.prg", File(sources[0])},
      {"link.prg", Link("a.prg")},
  };
  if (sources.size() > 1) planted["sub/b.PRG"] = File(sources[1]);
  if (sources.size() > 2) planted["a.bak"] = File(sources[2]);
  Plant(dir.path(), planted);
  const Tree before = Snapshot(dir.path());

  std::vector<std::string> args = {kPatterns[(options >> 4) & 3], kTags[options & 3]};
  if ((options & 4) != 0) args.push_back("/ADD");
  if ((options & 8) != 0) args.push_back("-new");
  std::string shown;
  for (const std::string& a : args) shown += " " + a;

  SandboxDisk sandbox;
  for (const bool clean : {true, false}) {
    sandbox.ClearOutputs();
    int exit_code;
    {
      InDirectory in_dir(dir.path());
      exit_code = clean ? RunCleaner(sandbox, args) : RunExtractor(sandbox, args);
    }
    const Tree after = Snapshot(dir.path());
    const auto context = [&]() -> std::string {
      return std::string(clean ? "VOXclean" : "VOXrep") + shown + ", exit code " +
             std::to_string(exit_code) + ", console \"" + Escape(sandbox.console()) +
             "\"; files changed:\n" + Difference(before, after);
    };
    FUZZ_CHECK(exit_code == 0 || exit_code == 1 || exit_code == 201, context());
    FUZZ_CHECK(after == before, "files changed; " + context());
    // Every pattern but sub/* takes a.prg first; a group overflow ends the
    // run before it gets that far.
    const uint64_t long_line = FirstLongLine(sources[0]);
    if (long_line != 0 && ((options >> 4) & 3) != 2 && exit_code != 201) {
      const std::string report = std::string(clean ? "VOXclean" : "VOXrep") + ": a.prg: line " +
                                 std::to_string(long_line) + ": 210 characters or more";
      FUZZ_CHECK(sandbox.console().find(report) != std::string::npos,
                 "no \"" + report + "\"; " + context());
    }
  }
}

}  // namespace
}  // namespace vox::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return vox::fuzz::RunWithOptions(data, size, vox::fuzz::Check);
}
