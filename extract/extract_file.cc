#include "extract_file.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "failure.h"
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

// One pass, eight bytes at a time: a byte equal to c makes (w ^ c-pattern)
// hold a zero byte, which the borrow test finds.
bool HasQuote(std::string_view line) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kHighs = 0x8080808080808080u;
  constexpr uint64_t kApostrophes = kOnes * '\'';
  constexpr uint64_t kQuotes = kOnes * '"';
  const char* p = line.data();
  size_t left = line.size();
  for (; left >= 8; p += 8, left -= 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    const uint64_t a = w ^ kApostrophes;
    const uint64_t q = w ^ kQuotes;
    if ((((a - kOnes) & ~a) | ((q - kOnes) & ~q)) & kHighs) return true;
  }
  for (; left > 0; ++p, --left)
    if (*p == '\'' || *p == '"') return true;
  return false;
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
  const bool tagged = !entry.tag.empty() && !SameTag(entry.tag, kNeutralTag);
  if (tagged && entry.commented && !group.IsEmpty() && !group.FindTag(entry.tag)) {
    group.Add(std::move(entry), line_number);
    return;
  }
  group.WriteForTranslation(ctx.out, cl.tag, cl.add_flag, cl.new_flag, group_written);
  if (!entry.commented && !SameTag(entry.tag, kNeutralTag))
    group.Add(std::move(entry), line_number);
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
  LineReader reader(ctx.disk, fd, LineCheck::kSource);
  // A file that cannot be read at all gets no header either.
  if (reader.AtEnd() && reader.error() != 0) {
    ctx.reporter.Fail(full_name, reader.ErrorText());
    return;
  }

  const CommandLine& cl = ctx.command_line;
  WriteFileHeader(ctx.out, full_name, cl.tag);
  group.Clear();
  bool group_written = false;
  bool too_long = false;
  uint64_t line_number = 0;
  LineEntry entry;
  entry.ReserveForLongestLine();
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
    ctx.reporter.Fail(full_name, reader.ErrorText());
    return;
  }
  // The messages in the output may go unseen in a redirected file.
  if (too_long) ctx.reporter.Fail(full_name, AtLine(line_number + 1, kLineTooLong));
  if (const int error = closing.Close(); error != 0) ctx.reporter.Fail(full_name, error);
}

}  // namespace vox
