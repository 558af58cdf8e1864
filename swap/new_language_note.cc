#include "new_language_note.h"

#include <string>

#include "language_scan.h"

namespace vox {

void NewLanguageNote::Switched(bool had_language, bool had_group) {
  if (decided_) return;
  saw_group_ = saw_group_ || had_group;
  if (had_language) decided_ = true;
}

void NewLanguageNote::BeforeMessage(RunContext& ctx, const FileNode& node) {
  if (decided_) return;
  decided_ = true;
  // The source in hand and those after it, as they are now.
  const LanguageSeen rest = SeekLanguage(ctx.disk, *files_, node.index, ctx.command_line.tag);
  if (rest.found || rest.unknown || !(saw_group_ || rest.saw_group)) return;
  Give(ctx);
}

void NewLanguageNote::Finish(RunContext& ctx) {
  if (decided_) return;
  decided_ = true;
  // Without any group, no language is added anywhere.
  if (saw_group_) Give(ctx);
}

void NewLanguageNote::Give(RunContext& ctx) {
  // A new language is a legitimate step, but most often a typing error.
  std::string note(ctx.command_line.tag);
  note += " stands in no line group of these files: it is added to every group";
  ctx.reporter.Note(note);
}

}  // namespace vox
