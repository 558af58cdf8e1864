/*
 * Restart sets up fresh readers at the section's offset, and Read pulls items from them up to the
 * next group that passes fit_. Restart must run before the first Read, which uses the reader it
 * creates.
 */
#include "reread_section.h"

#include <utility>

namespace vox {

void RereadSection::Restart() {
  ++readings_;
  // The reader works on *lines_, so it goes first and is built last.
  reader_.reset();
  lines_.reset();
  lines_.emplace(disk_, fd_, LineCheck::kTranslation, kLongUtf8Line);
  lines_->ReadFromOffset(start_.offset);
  reader_.emplace(*lines_, start_, text_);
  groups_ = 0;
  in_section_ = false;
  done_ = false;
}

TranslationGroup* RereadSection::Read() {
  while (!done_) {
    const TranslationReader::Item item = reader_->Next();
    if (readings_ == 1 && reader_->utf8_line_read_as_bytes() != 0)
      mixed_(reader_->utf8_line_read_as_bytes());
    switch (item) {
      case TranslationReader::Item::kFileHeader:
        // The first header is the section's own; the second ends it.
        done_ = in_section_;
        in_section_ = true;
        break;
      case TranslationReader::Item::kGroup: {
        TranslationGroup& g = reader_->group();
        ++groups_;
        if (fit_(g, readings_ == 1 && groups_ > reported_)) return &g;
        break;
      }
      case TranslationReader::Item::kRejectedHeader:
        if (readings_ == 1) rejected_(reader_->rejected());
        break;
      case TranslationReader::Item::kEnd:
        done_ = true;
        break;
    }
  }
  return nullptr;
}

}  // namespace vox
