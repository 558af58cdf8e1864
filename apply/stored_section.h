// The groups of one section of a translation file kept in memory, for a
// translation file that cannot be read twice (standard input): only their
// numbers and the texts of their lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "section_groups.h"

namespace vox {

class StoredSection final : public SectionGroups {
 public:
  void Add(const TranslationGroup& group);
  size_t size() const { return groups_.size(); }
  TranslationGroup* At(size_t ordinal) override;

 protected:
  void Restart() override { read_ = 0; }
  TranslationGroup* Read() override { return read_ < groups_.size() ? At(read_++) : nullptr; }

 private:
  struct Group {
    uint64_t first = 0;
    uint64_t count = 0;
    uint64_t header_line = 0;
    size_t lines_begin = 0;  // into the section's lines
    size_t lines_end = 0;
  };
  struct Line {
    size_t offset;
    size_t size;
  };
  std::vector<Group> groups_;
  std::vector<Line> lines_;
  std::string texts_;  // every line's text, one after another
  size_t read_ = 0;
  TranslationGroup loaded_;
};

}  // namespace vox
