// Rewriting a source in place so that its name always holds complete content:
// the new content goes into a temporary file beside the source; only when it
// is complete does the previous content become the backup (a hard link renamed
// over an older backup) and the temporary file take the source's name.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "disk.h"
#include "line_reader.h"
#include "output_file.h"

namespace vox {

// Temporary files start with this prefix, so that no pattern lists them.
inline constexpr std::string_view kTempPrefix = ".vox-";

// Installs handlers for SIGINT, SIGTERM, SIGHUP and SIGQUIT that remove the
// temporary files of a rewrite in progress and then re-raise the signal.
void InstallRewriteSignalCleanup();

class SourceRewrite {
 public:
  explicit SourceRewrite(Disk& disk);
  ~SourceRewrite();  // abandons an uncommitted rewrite
  SourceRewrite(const SourceRewrite&) = delete;
  SourceRewrite& operator=(const SourceRewrite&) = delete;

  // Prepares the rewrite of the resolved `path`: follows symbolic links,
  // refuses with EACCES a source whose owner write bit is clear or that the
  // user may not write, opens it for reading and creates the temporary file in
  // its directory. Returns 0 or an errno; on failure nothing is left behind and
  // failed_path() names the file concerned.
  int Begin(const std::string& path);

  LineReader& reader() { return *reader_; }
  OutputFile& writer() { return *writer_; }  // the source's own line end

  // Completes the rewrite: flushes and closes the temporary file, gives it the
  // source's permission bits (and owner and group where allowed), then, with
  // the termination signals blocked, makes the backup and renames the
  // temporary file over the source. Returns 0 or an errno; on failure the
  // source and its old backup are as they were.
  int Commit();
  // Removes the temporary files; the source and its backup stay as they were.
  void Abandon();

  const std::string& failed_path() const { return failed_path_; }
  const std::string& target_path() const { return target_; }  // the source, links followed
  const std::string& backup_path() const { return backup_; }
  // Identity of the source before and after the rewrite (after: once committed).
  const FileStatus& original() const { return original_; }
  const FileStatus& rewritten() const { return rewritten_; }

 private:
  int Fail(const std::string& path, int error);
  // The end of the symbolic link chain from `path`, and its status.
  int FollowLinks(const std::string& path, std::string* target, FileStatus* status);
  // Creates a new file with a unique temporary name in `dir`, registered for
  // the signal clean-up.
  int CreateTemp(std::string_view dir, std::string* name, int* slot, Fd* fd);
  int ReplaceBackup();
  int CopySourceTo(std::string_view dir);
  void RemoveTemps();

  Disk& disk_;
  std::string target_;
  std::string backup_;
  std::string temp_;
  std::string temp_backup_;
  std::string failed_path_;
  Fd source_fd_ = -1;
  Fd temp_fd_ = -1;
  int temp_slot_ = -1;
  int temp_backup_slot_ = -1;
  FileStatus original_;
  FileStatus rewritten_;
  std::unique_ptr<LineReader> reader_;
  std::unique_ptr<OutputFile> writer_;
};

}  // namespace vox
