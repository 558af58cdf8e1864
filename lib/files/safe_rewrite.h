// Rewriting a source in place so that its name always holds complete content:
// the new content goes into a temporary file beside the source; only when it
// is complete does the previous content become the backup (a hard link renamed
// over an older backup) and the temporary file take the source's name. A new
// content that equals the old one is not put in place at all, and a source
// that another program changed meanwhile is left to that program's change.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "disk.h"
#include "folded_names.h"
#include "line_reader.h"
#include "output_file.h"

namespace vox {

// What a program says, after the source's name, when another run rewrites
// that source and it must wait.
inline constexpr std::string_view kWaitingNote = "waiting for another run that rewrites it";

// A name with its symbolic links followed, and the status of the file at
// their end.
struct LocatedSource {
  std::string target;
  FileStatus status;
};
// Follows the chain of symbolic links from `path` (a relative target is
// relative to the directory that holds the link); 0 or an errno.
int LocateSource(Disk& disk, const std::string& path, LocatedSource* source);

class SourceRewrite {
 public:
  // Works through names.disk(); the backup's spelling is found through `names`.
  explicit SourceRewrite(FoldedNames& names);
  ~SourceRewrite();  // abandons an uncommitted rewrite
  SourceRewrite(const SourceRewrite&) = delete;
  SourceRewrite& operator=(const SourceRewrite&) = delete;

  // Called once when Begin must wait for another run that rewrites the source.
  void set_wait_note(std::function<void()> note) { wait_note_ = std::move(note); }
  // Whether rewritten() must tell the new file's identity (on unless turned
  // off). Without it a new file created like the last one in its directory
  // (FoldedNames::CreatedBefore) is not looked at: its owner, group and bits
  // are known.
  void set_new_identity_wanted(bool wanted) { identity_wanted_ = wanted; }

  // Prepares the rewrite of the resolved `path`: follows symbolic links,
  // refuses with EACCES a source whose owner write bit is clear, opens it for
  // reading and takes its lock, which another run that rewrites it holds
  // until its rename is done (it is waited for); a name that leads to
  // another file once the lock is taken is begun again. The temporary file in
  // its directory is created only when the first byte written differs from
  // the source; a source that the user may not write fails then, with
  // EACCES. Returns 0 or an errno; on failure nothing is left behind and
  // failed_path() names the file concerned. `located`, when given, is what
  // LocateSource has just found for `path`: its links are not followed again.
  int Begin(const std::string& path, const LocatedSource* located = nullptr);
  // Begin for a `path` that the file list found to lead to a regular file:
  // it is opened without looking at it first. What it is is seen under the
  // lock: a symbolic link is followed then, and begun again from its target.
  int BeginListed(const std::string& path);

  // The source's lines, read with the source checks of LineReader on: a file
  // whose bytes the line rule would not give back ends early with a failure
  // of failure.h in error().
  LineReader& reader() { return *reader_; }
  OutputFile& writer() { return *writer_; }  // the source's own line end

  // Completes the rewrite. When everything written equals the source byte for
  // byte (or differs only by the line end that the source's last line lacked),
  // nothing is put in place: no file was created, no backup made, the source
  // keeps its bytes and its directory its entries and times, unchanged() is true
  // and rewritten() equals original(). Otherwise flushes and closes the
  // temporary file, gives it the source's permission bits (and owner and group
  // where allowed), then, with the termination signals blocked, makes the
  // backup and renames the temporary file over the source; no temporary name
  // remains. Returns 0, an errno, a reading failure of the source (failure.h),
  // or kChangedMeanwhile when the source under its name is no longer the file
  // that was read (another device, inode, size or modification time): then
  // neither the source nor its old backup is touched. On any failure the
  // source and its old backup are as they were.
  int Commit();
  // After a successful Commit: the new content was the old one, nothing was written.
  bool unchanged() const { return unchanged_; }
  // Removes the temporary files; the source and its backup stay as they were.
  void Abandon();

  const std::string& failed_path() const { return failed_path_; }
  // The name a message about the last failure shows: `source_name`, the
  // source as the user named it, unless the failure concerns another file of
  // the rewrite (the backup, a temporary file).
  std::string ShownName(const std::string& source_name) const;
  const std::string& target_path() const { return target_; }  // the source, links followed
  // Identity of the source before and after the rewrite (after: once
  // committed; its id only while the new identity is wanted).
  const FileStatus& original() const { return original_; }
  const FileStatus& rewritten() const { return rewritten_; }

 private:
  class Comparison;

  int Start(const std::string& path, const LocatedSource* located, bool listed);
  static int CheckKind(const FileStatus& status);
  int Fail(const std::string& path, int error);
  // 0 when the source's name still holds the file that was read, else
  // kChangedMeanwhile or the errno of looking; *now is what it holds.
  int CheckSourceUnchanged(FileStatus* now);
  // Opens target_ and takes its lock, waiting for it (*noted once the wait
  // note was given); 0, an errno, or kChangedMeanwhile when the name no
  // longer leads to the locked file.
  int OpenLocked(bool* noted);
  // Creates a new file with the permission bits `mode` and a unique temporary
  // name in `dir`, registered for the signal clean-up.
  int CreateTemp(std::string_view dir, uint32_t mode, std::string* name, int* slot, Fd* fd);
  // Makes the backup and checks the source's name once, after the backup's
  // link and before any rename; 0 or the failure, *concerned the file it
  // concerns.
  int BackUpChecked(std::string* concerned);
  // Links the source under a temporary name (a copy where there are no hard
  // links); `error` is what linking it under the backup's name gave (EEXIST,
  // or no hard links), 0 when that was not tried.
  int LinkTempBackup(int error);
  // Renames that link over the older backup.
  int ReplaceOlderBackup();
  int CopySourceTo(std::string_view dir);
  void RemoveTemps();

  FoldedNames& names_;
  Disk& disk_;
  std::string target_;
  std::string backup_;
  std::string temp_;
  std::string temp_backup_;
  std::string failed_path_;
  std::string path_;  // as given to Begin
  Fd source_fd_ = -1;
  Fd temp_fd_ = -1;
  int temp_slot_ = -1;
  int temp_backup_slot_ = -1;
  FileStatus original_;
  FileStatus rewritten_;
  bool unchanged_ = false;
  bool identity_wanted_ = true;
  std::function<void()> wait_note_;
  std::unique_ptr<LineReader> reader_;
  // Declared before the writer, which writes through it.
  std::unique_ptr<Comparison> comparison_;
  std::unique_ptr<OutputFile> writer_;
};

}  // namespace vox
