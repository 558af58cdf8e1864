/*
 * Opens the file and checks its first read while constructing; on either failure `reader_` ends up
 * empty, so readable() must be asked before reader().
 */
#include "listed_source.h"

namespace vox {
namespace {

Fd OpenReported(RunContext& ctx, const std::string& path, std::string_view full_name) {
  Fd fd = -1;
  if (const int error = ctx.disk.OpenRead(path, &fd); error != 0) {
    ctx.reporter.Fail(full_name, error);
    return -1;
  }
  return fd;
}

}  // namespace

ListedSource::ListedSource(RunContext& ctx, const FileNode& node, std::string_view full_name)
    : fd_(OpenReported(ctx, node.path, full_name)), closing_(ctx.disk, fd_) {
  if (fd_ < 0) return;
  reader_.emplace(ctx.disk, fd_, LineCheck::kSource);
  // An empty file is at its end too, but without an error, and stays readable.
  if (reader_->AtEnd() && reader_->error() != 0) {
    ctx.reporter.Fail(full_name, reader_->ErrorText());
    reader_.reset();
  }
}

}  // namespace vox
