#include "forced_section.h"

#include <cstdint>
#include <utility>

#include "failure.h"
#include "line_reader.h"
#include "output_file.h"
#include "write_active.h"

namespace vox {

ForcedSection::ForcedSection(FoldedNames& names, std::string display, std::string_view vox_name,
                             std::string_view tag)
    : rewrite_(names), display_(std::move(display)), vox_name_(vox_name), tag_(tag) {
  line_.reserve(kLongLine + 1);
}

bool ForcedSection::ApplyGroup(TranslationGroup& translation) {
  LineGroup& group = translation.lines;
  const uint64_t first = translation.first;
  const uint64_t count = translation.count;
  // A group without lines stands for nothing: its source lines stay; nor is
  // anything written once the source is refused.
  if (group.IsEmpty() || first == 0 || failure_) return true;
  LineReader& in = rewrite_.reader();
  OutputFile& out = rewrite_.writer();

  // Copy up to the group; a long line goes through whole.
  while (lines_done_ + 1 < first) {
    if (in.CopySourceLine(&line_, out) == ReadResult::kEnd) break;
    out.EndLine();
    ++lines_read_;
    ++lines_done_;
  }
  if (lines_done_ + 1 < first) {
    // The source has ended; lines_read_ is its length.
    if (first - lines_read_ > kMaxLinesBeyondEnd) {
      group.Clear();
      return false;
    }
    for (; lines_done_ + 1 < first; ++lines_done_) out.WriteLine(kErrorMarker);
  }

  for (uint64_t i = 0; i < count; ++i) {
    if (in.ReadSourceLine(&line_) == ReadResult::kEnd) break;
    ++lines_read_;
  }
  lines_done_ = first + count - 1;

  // Every group line is written anew: one whose annotation hides text would lose it.
  for (uint32_t i = 0; i < group.count(); ++i) {
    if (group.entry(i).hides_text && !SameTag(group.entry(i).tag, kNeutralTag)) {
      Refuse(vox_name_, AtLine(translation.line_numbers[i], kHiddenText));
      group.Clear();
      return true;
    }
  }
  // A line of kLongLine characters or more could not be read back. Every line
  // of the group is the translation file's: the one too long is named there.
  const bool shifted = WriteActiveShifts(group, tag_);
  const uint32_t lines = group.count();
  uint32_t too_long = lines;
  for (uint32_t i = 0; i < lines && too_long == lines; ++i)
    if (WrittenLength(group.entry(i), shifted) >= kLongLine) too_long = i;
  if (WriteActive(group, out, tag_) >= kLongLine) {
    if (too_long == lines) {
      Refuse(display_, AtLine(first, kLongOutput));  // the copy made for a new language
    } else {
      Refuse(vox_name_, AtLine(translation.line_numbers[too_long], kLongOutput));
    }
  }
  return true;
}

void ForcedSection::Refuse(const std::string& file, std::string reason) {
  failure_ = {file, kHiddenText, std::move(reason)};
  rewrite_.Abandon();
}

Failure ForcedSection::Complete() {
  if (failure_) return failure_;
  LineReader& in = rewrite_.reader();
  OutputFile& out = rewrite_.writer();
  // The rest straight from the reader's buffer; a refused source is not
  // committed, whatever was copied of it.
  in.CopyLines(UINT64_MAX, out);

  if (const int error = in.error(); error != 0) return {display_, error, in.ErrorText()};
  // Commit writes out what the writer holds and checks it.
  if (const int error = rewrite_.Commit(); error != 0)
    return {rewrite_.ShownName(display_), error, {}};
  return {};
}

}  // namespace vox
