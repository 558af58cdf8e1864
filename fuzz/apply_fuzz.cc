// VOXapply, run in-process on an arbitrary translation file in a scratch
// directory that holds a few sources (an LF file, a read-only file, sources
// sharing a backup, an old backup, a link, two hard links, a subdirectory).
// Whatever the translation file says:
// - only the sources its file headers name (the targets of named links) and
//   their backups change; every other file stays byte for byte, and no file
//   appears but the backup of a named source;
// - no file disappears, and a read-only source is never rewritten;
// - a backup that changed holds the previous content of a named source that
//   it belongs to, and a rewritten source that has its backup to itself finds
//   its previous content there.
//
// A PO file (recognised by its content) names its sources in msgctxt.
//
// With /CHECK nothing at all changes, and the real run that follows writes
// the same messages and ends with the same exit code. Groups are applied by
// content, or with /FORCE by their line numbers.
//
// Input: byte 0 chooses the language (bits 0 and 1), /FORCE (bit 2) and
// /CHECK (bit 3); the rest is the translation file.
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "applier.h"
#include "fuzz_check.h"
#include "fuzz_scratch.h"
#include "in_directory.h"
#include "line_reader.h"
#include "memory_file.h"
#include "po_reader.h"
#include "po_recognition.h"
#include "sandbox_disk.h"
#include "translation_file.h"
#include "tree.h"

namespace vox::fuzz {
namespace {

using test::Entry;
using test::File;
using test::HardLink;
using test::Link;
using test::Plant;
using test::Snapshot;
using test::Tree;

constexpr const char* kTags[] = {"VOX(us)", "VOX(de)", "vox(FR)", "VOX(it)"};

constexpr std::string_view kMain =
    "* Customer register\r\n"
    "? 'Hello'  && VOX(us)\r\n"
    "*? 'Hallo'  && VOX(de)\r\n"
    "x := 1\r\n"
    "   ? 'Name: ' + name  && VOX(us)\r\n"
    "*  ? 'Nom : ' + name  && VOX(fr)\r\n"
    "? 'Total'  && VOX()\r\n"
    "return\r\n";
constexpr std::string_view kLfSource = "? 'Bye'  && VOX(us)\n*? 'Tschuess'  && VOX(de)\nquit\n";
constexpr std::string_view kHeader = "#define TITLE 'Register'  && VOX(us)\r\n";

// A path as a key: "\" taken as "/", empty and "." components dropped, ASCII
// letters folded. Empty for a path that leads out of the directory.
std::string Key(std::string_view path) {
  std::string key;
  size_t start = 0;
  std::string normal(path);
  for (char& c : normal) {
    if (c == '\\') c = '/';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (!normal.empty() && normal[0] == '/') return {};
  for (;;) {
    const size_t end = normal.find('/', start);
    const std::string part =
        normal.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (part == "..") return {};
    if (!part.empty() && part != ".") {
      if (!key.empty()) key += '/';
      key += part;
    }
    if (end == std::string::npos) return key;
    start = end + 1;
  }
}

std::string BackupKey(const std::string& key) {
  const size_t slash = key.rfind('/');
  const size_t dot = key.rfind('.');
  const size_t stem =
      dot != std::string::npos && (slash == std::string::npos || dot > slash) ? dot : key.size();
  return key.substr(0, stem) + ".bak";
}

const Entry* FindByKey(const Tree& picture, const std::string& key) {
  for (const auto& [path, entry] : picture)
    if (Key(path) == key) return &entry;
  return nullptr;
}

void MakeSources(std::string_view translation) {
  const test::ScratchDir& dir = Scratch();
  dir.Clear();
  Plant(dir.path(),
        {
            {"t.vox", File(translation)},
            {"main.prg", File(kMain)},
            {"main.ch", File(kHeader)},
            {"main.bak", File("old backup\r\n")},
            {"Lf.PRG", File(kLfSource)},
            {"ro.prg", File(kMain, 0444)},
            {"long.prg", File("? '" + std::string(230, 'x') + "'  && VOX(us)\r\nend\r\n")},
            {"sub/inner.prg", File(kMain)},
            {"notes.txt", File("not a source\r\n")},
            {"h1.prg", File(kLfSource)},
            {"link.prg", Link("main.prg")},
        });
  HardLink(dir / "h1.prg", dir / "h2.prg");
}

// Every name that a file header of the translation file gives (the msgctxt
// of an entry, in a PO file), as a key; a named link stands for its target too.
std::set<std::string> NamedKeys(std::string_view translation, const Tree& before) {
  std::set<std::string> keys;
  const auto add = [&](const std::string& name) {
    const std::string key = Key(name);
    if (key.empty()) return;
    keys.insert(key);
    for (const auto& [path, entry] : before) {
      if (Key(path) == key && entry.kind == Entry::Kind::kLink) keys.insert(Key(entry.data));
    }
  };
  if (RecognisePo(translation, true) == PoVerdict::kPo) {
    std::vector<PoEntry> entries;
    ReadPo(translation, &entries);
    for (const PoEntry& e : entries)
      if (e.has_context) add(e.context);
    return keys;
  }
  test::MemoryFile file(translation);
  LineReader lines(RealDisk(), file.fd());
  std::string line;
  std::string name;
  ReadResult read;
  bool first = true;
  while ((read = lines.ReadSourceLine(&line)) != ReadResult::kEnd) {
    // A byte-order mark before the first line is no part of it.
    if (first && line.starts_with(kByteOrderMark)) line.erase(0, kByteOrderMark.size());
    first = false;
    if (read != ReadResult::kLine || !ParseFileHeader(line, &name)) continue;
    add(name);
  }
  return keys;
}

void Check(uint8_t options, std::string_view translation) {
  MakeSources(translation);
  const Tree before = Snapshot(Scratch().path());
  const std::set<std::string> named = NamedKeys(translation, before);
  std::set<std::string> backups;
  for (const std::string& key : named) backups.insert(BackupKey(key));

  SandboxDisk sandbox;
  const char* tag = kTags[options & 3];
  const bool force = (options & 4) != 0;
  bool check = (options & 8) != 0;
  std::vector<std::string> args = {"t.vox", tag};
  if (force) args.push_back("/FORCE");
  if (check) args.push_back("/CHECK");
  int exit_code;
  {
    InDirectory in_dir(Scratch().path());
    exit_code = RunApplier(sandbox, args);
  }
  Tree after = Snapshot(Scratch().path());
  std::string named_list;
  for (const std::string& key : named) named_list += " " + Escape(key);
  const auto context = [&]() -> std::string {
    return std::string("VOXapply t.vox ") + tag + (force ? " /FORCE" : "") +
           (check ? " /CHECK" : "") + ", exit code " + std::to_string(exit_code) + ", console \"" +
           Escape(sandbox.console()) + "\", named:" + named_list + "\n    translation file \"" +
           Escape(translation) + "\"\n    files after:\n" + Describe(after);
  };
  FUZZ_CHECK(exit_code == 0 || exit_code == 1 || exit_code == 201, context());
  if (check) {
    FUZZ_CHECK(after == before, "a dry run changed files; " + context());
    const std::string foretold = sandbox.console();
    const int foretold_exit_code = exit_code;
    sandbox.ClearOutputs();
    args.pop_back();
    check = false;
    {
      InDirectory in_dir(Scratch().path());
      exit_code = RunApplier(sandbox, args);
    }
    after = Snapshot(Scratch().path());
    FUZZ_CHECK(exit_code == foretold_exit_code && sandbox.console() == foretold,
               "the dry run wrote \"" + Escape(foretold) + "\", exit code " +
                   std::to_string(foretold_exit_code) + "; the real run " + context());
  }

  for (const auto& [path, entry] : before) {
    const std::string key = Key(path);
    const auto now = after.find(path);
    FUZZ_CHECK(now != after.end() && now->second.kind == entry.kind, path + " gone; " + context());
    const bool may_change = named.count(key) != 0 || backups.count(key) != 0;
    if (!may_change || path == "ro.prg")
      FUZZ_CHECK(now->second == entry, path + " changed; " + context());
  }
  for (const auto& [path, entry] : after) {
    if (before.count(path) == 0)
      FUZZ_CHECK(backups.count(Key(path)) != 0, path + " appeared; " + context());
  }

  // Previous content kept: backup key -> the named sources it belongs to.
  std::map<std::string, std::set<std::string>> sharing;
  for (const auto& [path, entry] : before) {
    if (entry.kind == Entry::Kind::kFile && named.count(Key(path)) != 0)
      sharing[BackupKey(Key(path))].insert(path);
  }
  for (const auto& [path, entry] : after) {
    const auto old = before.find(path);
    if (old != before.end() && old->second == entry) continue;
    if (backups.count(Key(path)) != 0 && named.count(Key(path)) == 0) {
      bool holds_previous = false;
      for (const std::string& source : sharing[Key(path)])
        holds_previous = holds_previous || before.at(source).data == entry.data;
      FUZZ_CHECK(holds_previous, path + " holds no previous content; " + context());
    } else if (old != before.end() && sharing[BackupKey(Key(path))].size() == 1) {
      const Entry* backup = FindByKey(after, BackupKey(Key(path)));
      FUZZ_CHECK(backup != nullptr && backup->data == old->second.data,
                 path + " rewritten without its backup; " + context());
    }
  }
}

}  // namespace
}  // namespace vox::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return vox::fuzz::RunWithOptions(data, size, vox::fuzz::Check);
}
