// The groups of one section of a translation file that can be applied, in
// the file's order, to be read as often as placing them needs: kept in
// memory (StoredSection) or read again from the file.
#pragma once

#include <cstddef>

#include "translation_file.h"

namespace vox {

class SectionGroups {
 public:
  virtual ~SectionGroups() = default;

  // Starts again at the section's first group.
  void Rewind() {
    next_ = 0;
    Restart();
  }
  // The next group, or nullptr after the last one (or after a read error).
  TranslationGroup* Next() {
    TranslationGroup* group = Read();
    if (group != nullptr) ++next_;
    return group;
  }
  // Group `ordinal` (counted from 0 in the file's order), read on from the
  // group in hand or again from the start; nullptr when there is none.
  virtual TranslationGroup* At(size_t ordinal) {
    if (ordinal < next_) Rewind();
    TranslationGroup* group = nullptr;
    while (next_ <= ordinal && (group = Next()) != nullptr) {
    }
    return group;
  }
  // The first error (errno) reading the groups, 0 if none.
  virtual int error() const { return 0; }

 protected:
  virtual void Restart() = 0;
  virtual TranslationGroup* Read() = 0;

 private:
  size_t next_ = 0;  // ordinal of the group Next() gives
};

}  // namespace vox
