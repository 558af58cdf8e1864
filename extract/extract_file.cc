#include "extract_file.h"

#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "line_reader.h"
#include "long_line_message.h"
#include "paths.h"
#include "scoped_fd.h"
#include "translation_file.h"

namespace vox {
namespace {

constexpr std::string_view kBadName = "name cannot be written into a file header";

// A file header ends its name at "]" and its line at CR or LF.
bool FitsFileHeader(std::string_view name) {
  return name.find_first_of("]\r\n") == std::string_view::npos;
}

// Two scans for one byte each: find_first_of would search the set of two
// once per character of the line.
bool HasQuote(std::string_view line) {
  if (line.empty()) return false;
  return std::memchr(line.data(), '\'', line.size()) != nullptr ||
         std::memchr(line.data(), '"', line.size()) != nullptr;
}

// Adds the line to the group when it joins the group or starts one; otherwise
// the pending group is written first. `entry` holds the line as read in its
// text; it is taken apart only when it holds a text string.
void HandleLine(RunContext& ctx, LineGroup& group, LineEntry& entry, uint64_t line_number,
                bool* group_written) {
  const CommandLine& cl = ctx.command_line;
  if (!HasQuote(entry.text)) {
    // Neither joins nor starts a group: it only ends the one in hand.
    if (!group.IsEmpty())
      group.WriteForTranslation(ctx.out, cl.tag, cl.add_flag, cl.new_flag, group_written);
    return;
  }
  MakeLineEntry(entry.text, &entry);
  const bool tagged = !entry.tag.empty() && entry.tag != kNeutralTag;
  if (tagged && entry.commented && !group.IsEmpty() && !group.FindTag(entry.tag)) {
    group.Add(std::move(entry), line_number);
    return;
  }
  group.WriteForTranslation(ctx.out, cl.tag, cl.add_flag, cl.new_flag, group_written);
  if (!entry.commented && entry.tag != kNeutralTag) group.Add(std::move(entry), line_number);
}

}  // namespace

void ExtractFile(RunContext& ctx, LineGroup& group, const FileNode& node) {
  if (IsBackupName(node.name)) return;
  const std::string full_name = node.FullName();
  if (!FitsFileHeader(full_name)) {
    ctx.reporter.Fail(full_name, kBadName);
    return;
  }
  Fd fd = -1;
  if (const int error = ctx.disk.OpenRead(node.path, &fd); error != 0) {
    ctx.reporter.Fail(full_name, error);
    return;
  }
  ScopedFd closing(ctx.disk, fd);
  LineReader reader(ctx.disk, fd);
  // A file that cannot be read at all gets no header either.
  if (reader.AtEnd() && reader.error() != 0) {
    ctx.reporter.Fail(full_name, reader.error());
    return;
  }

  const CommandLine& cl = ctx.command_line;
  WriteFileHeader(ctx.out, full_name, cl.tag);
  group.Clear();
  bool group_written = false;
  bool too_long = false;
  uint64_t line_number = 0;
  LineEntry entry;
  entry.text.reserve(kLongLine + 1);
  entry.code.reserve(kLongLine + 1);
  entry.tag.reserve(kTagCapacity);
  for (;;) {
    const ReadResult read = reader.ReadSourceLine(&entry.text);
    if (read == ReadResult::kEnd) break;
    if (read == ReadResult::kTooLong) {
      too_long = true;
      break;
    }
    ++line_number;
    HandleLine(ctx, group, entry, line_number, &group_written);
  }
  group.WriteForTranslation(ctx.out, cl.tag, cl.add_flag, cl.new_flag, &group_written);
  if (group_written) WriteGroupHeader(ctx.out, 0, 0);
  if (too_long) WriteLineTooLong(ctx.out, node.name, line_number, kScanningAborted);

  if (reader.error() != 0) {
    ctx.reporter.Fail(full_name, reader.error());
    return;
  }
  if (const int error = closing.Close(); error != 0) ctx.reporter.Fail(full_name, error);
}

}  // namespace vox
