// The groups of one section of a translation file, kept so that they can be
// placed all together: only their numbers and the texts of their lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "line_group.h"
#include "translation_file.h"

namespace vox {

class StoredSection {
 public:
  struct Group {
    uint64_t first = 0;
    uint64_t count = 0;
    uint64_t header_line = 0;
    size_t lines_begin = 0;  // into the section's lines
    size_t lines_end = 0;
  };

  void Add(const TranslationGroup& group);
  size_t size() const { return groups_.size(); }
  const Group& group(size_t i) const { return groups_[i]; }
  // Takes the lines of group `i` apart into `lines`.
  void Load(size_t i, LineGroup* lines) const;

 private:
  struct Line {
    size_t offset;
    size_t size;
  };
  std::vector<Group> groups_;
  std::vector<Line> lines_;
  std::string texts_;  // every line's text, one after another
};

}  // namespace vox
