// The note of a run that switches to a language standing in no line group of
// its sources. The switch itself tells whether a group has the language, so
// no source is read twice for it: the note waits until the run ends, or until
// the first message about a source, which it must precede; only then are the
// sources not yet switched looked through.
#pragma once

#include <string_view>
#include <vector>

#include "file_list.h"
#include "program_frame.h"

namespace vox {

class NewLanguageNote {
 public:
  NewLanguageNote() = default;
  NewLanguageNote(const NewLanguageNote&) = delete;
  NewLanguageNote& operator=(const NewLanguageNote&) = delete;

  // The run's list, before any file is switched; it must outlive the run.
  void Start(const FileList& files) { files_ = &files; }
  // A source was switched without a message: whether one of its groups had
  // the language, and whether it had any group.
  void Switched(bool had_language, bool had_group);
  // Before anything is reported about `node`, one of the listed files.
  void BeforeMessage(RunContext& ctx, const FileNode& node);
  // The end of the run.
  void Finish(RunContext& ctx);

 private:
  void Give(RunContext& ctx);

  const FileList* files_ = nullptr;
  bool decided_ = false;
  bool saw_group_ = false;  // in the sources switched so far
};

}  // namespace vox
