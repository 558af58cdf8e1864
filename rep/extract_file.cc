#include "extract_file.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "failure.h"
#include "group_overflow.h"
#include "group_walk.h"
#include "line_reader.h"
#include "listed_source.h"
#include "long_line_message.h"
#include "paths.h"
#include "source_line.h"
#include "translation_file.h"
#include "translation_file_skip.h"
#include "write_for_translation.h"

namespace vox {
namespace {

constexpr std::string_view kBadName = "name cannot be written into a file header";

// A file header ends its name at "]" and its line at CR or LF.
bool FitsFileHeader(std::string_view name) {
  return name.find_first_of("]\r\n") == std::string_view::npos;
}

}  // namespace

void ExtractFile(RunContext& ctx, LineGroup& group, const FileNode& node) {
  if (IsBackupName(node.name)) return;
  const std::string full_name = node.FullName();
  if (!FitsFileHeader(full_name)) {
    ctx.reporter.Fail(full_name, kBadName);
    return;
  }
  // A file that cannot be read at all gets no header either.
  ListedSource source(ctx, node, full_name);
  if (!source.readable()) return;
  LineReader& reader = source.reader();

  const CommandLine& cl = ctx.command_line;
  TranslationWriter writer(ctx.out, {cl.tag, cl.add_flag, cl.new_flag});
  GroupWalk walk(reader, group, GroupRule::kStrings);
  const auto ended = [](WalkItem item) {
    return item == WalkItem::kEnd || item == WalkItem::kTooLong;
  };
  // Blank lines hold no string; the first other line tells a translation
  // file, which gets no section.
  WalkItem item = walk.Next();
  for (; !ended(item); item = walk.Next()) {
    const SourceStart start = JudgeSourceStart(walk, item);
    if (start == SourceStart::kBlank) continue;
    if (start == SourceStart::kTranslationFile) {
      ReportTranslationFile(ctx.reporter, node);
      return;
    }
    break;
  }
  WriteFileHeader(ctx.out, full_name, cl.tag);
  // From the first line that is not blank on, every item in one short loop.
  bool group_written = false;
  for (; !ended(item); item = walk.Next()) {
    if (item == WalkItem::kGroup) {
      group_written |= writer.Write(group);
    } else if (item == WalkItem::kOverflow) {
      throw GroupOverflow{};
    }
  }
  const bool too_long = item == WalkItem::kTooLong;
  const uint64_t line_number = walk.lines();
  if (group_written) WriteGroupHeader(ctx.out, 0, 0);
  if (too_long) WriteLineTooLong(ctx.out, node.name, line_number, kScanningAborted);

  if (reader.error() != 0) {
    ctx.reporter.Fail(full_name, reader.ErrorText());
    return;
  }
  // The messages in the output may go unseen in a redirected file.
  if (too_long) ctx.reporter.Fail(full_name, AtLine(line_number + 1, kLineTooLong));
  if (const int error = source.Close(); error != 0) ctx.reporter.Fail(full_name, error);
}

}  // namespace vox
