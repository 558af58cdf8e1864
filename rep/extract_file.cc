#include "extract_file.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "failure.h"
#include "line_reader.h"
#include "listed_source.h"
#include "long_line_message.h"
#include "paths.h"
#include "source_line.h"
#include "string_groups.h"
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

// Adds the line to the group when it joins the group or starts one; otherwise
// the pending group is written first. The line is taken apart, in the group's
// free entry, only when it holds a text string.
void HandleLine(RunContext& ctx, LineGroup& group, std::string_view line, size_t last_ampersand,
                uint64_t line_number, bool* group_written) {
  const CommandLine& cl = ctx.command_line;
  const TranslationWriting how{cl.tag, cl.add_flag, cl.new_flag};
  if (!HasQuote(line)) {
    // Neither joins nor starts a group: it only ends the one in hand.
    if (!group.IsEmpty()) *group_written |= WriteForTranslation(group, ctx.out, how);
    return;
  }
  MakeLineEntry(line, LastAmpersandPair(line, last_ampersand), &group.staged());
  const StringLineRole role = RoleOfStringLine(group.staged(), group);
  // The staged line stays the staged one while the group in hand is written.
  if (role != StringLineRole::kJoins) *group_written |= WriteForTranslation(group, ctx.out, how);
  if (role != StringLineRole::kOutside) group.AddStaged(line_number);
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

  // Blank lines hold no string; the first other line tells a translation
  // file, which gets no section.
  std::string_view line;
  size_t last_ampersand = 0;
  uint64_t line_number = 0;
  ReadResult read;
  while ((read = reader.ReadLine(&line, '&', &last_ampersand)) == ReadResult::kLine &&
         IsBlankLine(line))
    ++line_number;
  if (read == ReadResult::kLine && StartsTranslationFile(line, line_number == 0)) {
    ReportTranslationFile(ctx.reporter, node);
    return;
  }

  const CommandLine& cl = ctx.command_line;
  WriteFileHeader(ctx.out, full_name, cl.tag);
  group.Clear();
  bool group_written = false;
  for (; read == ReadResult::kLine; read = reader.ReadLine(&line, '&', &last_ampersand)) {
    ++line_number;
    HandleLine(ctx, group, line, last_ampersand, line_number, &group_written);
  }
  const bool too_long = read == ReadResult::kTooLong;
  group_written |= WriteForTranslation(group, ctx.out, {cl.tag, cl.add_flag, cl.new_flag});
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
