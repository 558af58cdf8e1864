// VOXswap, run in-process on an arbitrary source in a scratch directory:
// - a run either rewrites the source and keeps its previous content as the
//   backup, or leaves it exactly as it was, its backup too; no other file
//   appears; a run that ends with exit code 0 rewrites only a source whose
//   content changes;
// - a source that the line rule would not give back byte for byte (a NUL
//   byte, a CR before another byte than LF, an LF without CR in a file with
//   CR) is never switched;
// - switching a switched source to the same language again touches nothing;
// - when every line group of the source holds exactly the languages L and M,
//   and each of its lines can be made active (its code, written as an active
//   line, reads back as that code, uncommented, with its tag), switching to
//   L, then M, then L gives the bytes of the first switch to L, up to the line
//   end of the last line, which a switch that changes nothing else leaves.
//
// Input: byte 0 chooses L and M and the file's name, the rest is the source.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "fuzz_scratch.h"
#include "in_directory.h"
#include "line_group.h"
#include "line_reader.h"
#include "memory_file.h"
#include "sandbox_disk.h"
#include "source_line.h"
#include "switcher.h"
#include "tree.h"

namespace vox::fuzz {
namespace {

struct Languages {
  const char* l_param;  // as typed on the command line
  const char* m_param;
  const char* l;  // in normal form
  const char* m;
};

constexpr Languages kLanguages[] = {
    {"VOX(us)", "VOX(de)", "VOX(us)", "VOX(de)"},
    {"VOX(de)", "VOX(us)", "VOX(de)", "VOX(us)"},
    {"vox(DE)", "VOX(Fr)", "VOX(de)", "VOX(fr)"},
    {"VOX(fr)", "VOX(it)", "VOX(fr)", "VOX(it)"},
};

// The line, written as the active line of a group, reads back as the same
// code and tag, not commented.
bool CanBeActive(const LineEntry& e) {
  const std::string written = std::string(e.code) + std::string(kSeparator) + std::string(e.tag);
  std::string code;
  bool commented = false;
  LanguageTag tag;
  SplitSourceLine(written, &code, &commented, &tag);
  return !commented && code == e.code && tag == e.tag;
}

// The switcher's groups of `source`, by its line rule: an active annotated
// line begins a group, commented lines of other languages continue it. True
// when each group holds exactly the tags `l` and `m` and each of its lines
// can be made active.
bool GroupsHoldExactly(std::string_view source, std::string_view l, std::string_view m) {
  test::MemoryFile file(source);
  LineReader reader(RealDisk(), file.fd());
  std::string line;
  LineEntry entry;
  std::set<std::string, std::less<>> group;
  bool ok = true;
  auto end_group = [&] {
    if (!group.empty())
      ok = ok && group == std::set<std::string, std::less<>>{std::string(l), std::string(m)};
    group.clear();
  };
  while (reader.ReadSourceLine(&line) == ReadResult::kLine) {
    MakeLineEntry(line, &entry);
    if (entry.tag.empty() || entry.tag == kNeutralTag) {
      end_group();
      continue;
    }
    if (entry.commented && !group.empty() && group.count(entry.tag) == 0) {
      group.emplace(entry.tag);
    } else if (entry.commented) {
      end_group();
      continue;
    } else {
      end_group();
      group.emplace(entry.tag);
    }
    ok = ok && CanBeActive(entry);
  }
  end_group();
  return ok;
}

class SwitchRun {
 public:
  SwitchRun(std::string_view name, std::string_view source) : name_(name), source_(source) {
    const std::string_view ext = name.substr(name.find('.'));
    backup_ = std::string(name.substr(0, name.size() - ext.size())) + ".bak";
  }

  // Switches the source to `language`; checks that the source was either
  // rewritten with a backup of its previous content or left alone, and
  // returns its content afterwards.
  std::string Switch(const char* language, const std::string& what) {
    const test::ScratchDir& dir = Scratch();
    const std::string before = test::FileBytes(dir / name_).value_or("");
    sandbox_.ClearOutputs();
    int exit_code;
    {
      InDirectory in_dir(dir.path());
      exit_code = RunSwitcher(sandbox_, {"*.prg", language});
    }
    const test::Tree after = test::Snapshot(dir.path());
    const auto context = [&]() -> std::string {
      return what + " to " + language + ", exit code " + std::to_string(exit_code) +
             ", console \"" + Escape(sandbox_.console()) + "\", before \"" + Escape(before) +
             "\", files:\n" + Describe(after) + "    source \"" + Escape(source_) + "\"";
    };
    FUZZ_CHECK(exit_code == 0 || exit_code == 1 || exit_code == 201, context());
    const auto source = after.find(name_);
    FUZZ_CHECK(source != after.end() && source->second.kind == test::Entry::Kind::kFile,
               "source gone; " + context());
    const auto backup = after.find(backup_);
    const std::string backup_bytes = backup != after.end() ? backup->second.data : "";
    rewritten_ = exit_code == 0 && source->second.data != before;
    if (rewritten_) {
      FUZZ_CHECK(after.size() == 2 && backup != after.end() && backup_bytes == before,
                 "rewritten without the previous content as backup; " + context());
    } else {
      FUZZ_CHECK(source->second.data == before, "source changed; " + context());
      FUZZ_CHECK(after.size() == (had_backup_ ? 2u : 1u), "files appeared; " + context());
      FUZZ_CHECK(!had_backup_ || backup_bytes == backup_before_,
                 "backup replaced though the source was not rewritten; " + context());
    }
    had_backup_ = backup != after.end();
    backup_before_ = backup_bytes;
    exit_code_ = exit_code;
    return source->second.data;
  }

  int exit_code() const { return exit_code_; }
  bool rewritten() const { return rewritten_; }

 private:
  std::string name_;
  std::string backup_;
  std::string_view source_;
  SandboxDisk sandbox_;
  bool had_backup_ = false;
  std::string backup_before_;
  int exit_code_ = 0;
  bool rewritten_ = false;
};

// `text` with its last line ended, as a rewrite ends it: a source whose only
// change would be that line end is not rewritten.
std::string WithLastLineEnd(std::string text) {
  if (text.empty() || text.back() == '\n') return text;
  if (text.back() == '\r') return text + "\n";
  // An LF file has no CR and at least one LF.
  const bool lf_file = text.find('\r') == std::string::npos && text.find('\n') != std::string::npos;
  return text + (lf_file ? "\n" : "\r\n");
}

// Byte by byte: a NUL byte anywhere; in a file with a CR, a CR followed by
// another byte than LF or an LF that follows no CR.
bool RefusedBytes(std::string_view source) {
  if (source.find('\0') != std::string_view::npos) return true;
  if (source.find('\r') == std::string_view::npos) return false;
  for (size_t i = 0; i < source.size(); ++i) {
    if (source[i] == '\r' && i + 1 < source.size() && source[i + 1] != '\n') return true;
    if (source[i] == '\n' && (i == 0 || source[i - 1] != '\r')) return true;
  }
  return false;
}

void Check(uint8_t options, std::string_view source) {
  const Languages& lang = kLanguages[options & 3];
  const std::string_view name = (options & 4) != 0 ? "A.PRG" : "a.prg";
  Scratch().Clear();
  Scratch().Write(name, source);

  SwitchRun run(name, source);
  const std::string first = run.Switch(lang.l_param, "first switch");
  // Refused before anything is written, or cut short earlier (a long line,
  // a group overflow): never exit code 0.
  FUZZ_CHECK(!RefusedBytes(source) || run.exit_code() != 0,
             "switched a source the line rule would change; source \"" + Escape(source) + "\"");
  const std::string again = run.Switch(lang.l_param, "switch again");
  FUZZ_CHECK(again == first && !run.rewritten(), "switching again to " + std::string(lang.l) +
                                                     " changed \"" + Escape(first) + "\" into \"" +
                                                     Escape(again) + "\" or rewrote it; source \"" +
                                                     Escape(source) + "\"");

  if (!GroupsHoldExactly(source, lang.l, lang.m)) return;
  const std::string other = run.Switch(lang.m_param, "switch to the other language");
  const std::string back = run.Switch(lang.l_param, "switch back");
  FUZZ_CHECK(WithLastLineEnd(back) == WithLastLineEnd(first),
             "switching to " + std::string(lang.l) + ", " + lang.m + ", " + lang.l + " gave \"" +
                 Escape(back) + "\", the first switch \"" + Escape(first) + "\", the second \"" +
                 Escape(other) + "\"; source \"" + Escape(source) + "\"");
}

}  // namespace
}  // namespace vox::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return vox::fuzz::RunWithOptions(data, size, vox::fuzz::Check);
}
