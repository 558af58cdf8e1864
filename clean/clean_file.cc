/*
 * Prints one source under a banner of asterisks, then its lines reduced to one language. The
 * source is opened first, the listing runs through its reader, and the closing result is collected
 * before failures are reported.
 */
#include "clean_file.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "clean_listing.h"
#include "failure.h"
#include "line_reader.h"
#include "listed_source.h"
#include "long_line_message.h"

namespace vox {
namespace {

void WriteAsterisks(OutputFile& out, size_t count) {
  for (size_t i = 0; i < count; ++i) out.Write('*');
  out.EndLine();
}

void WriteBanner(OutputFile& out, std::string_view full_name) {
  // Four more than the name, for "* " and " *": an 8-byte name gets 12 asterisks.
  WriteAsterisks(out, full_name.size() + 4);
  out.Write("* ");
  out.WriteBytes(full_name);
  out.WriteLine(" *");
  WriteAsterisks(out, full_name.size() + 4);
}

}  // namespace

void CleanFile(RunContext& ctx, const FileNode& node, LineGroup& group) {
  const std::string full_name = node.FullName();
  // The first block is read before the banner.
  ListedSource source(ctx, node, full_name);
  if (!source.readable()) return;
  LineReader& reader = source.reader();

  WriteBanner(ctx.out, full_name);
  // Constructing the listing empties the shared group, so nothing pending from an earlier file
  // gets in.
  CleanListing listing(ctx.out, ctx.command_line.tag, group);
  const bool too_long = listing.List(reader);
  if (too_long) WriteLineTooLong(ctx.out, node.name, listing.lines(), kScanningAbortedLoud);

  const int close_error = source.Close();
  // At most one failure is reported here: a read error hides a close error, which hides a too-long
  // line.
  if (reader.error() != 0)
    ctx.reporter.Fail(full_name, reader.ErrorText());
  else if (close_error != 0)
    ctx.reporter.Fail(full_name, close_error);
  // The messages in the output may go unseen in a redirected file.
  else if (too_long)
    ctx.reporter.Fail(full_name, AtLine(listing.lines() + 1, kLineTooLong));
}

}  // namespace vox
