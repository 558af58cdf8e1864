// The groups of string lines of a whole source, kept compactly to find where
// a translation group stands now: per group its first line and line count,
// per line its key (group_keys.h), and the lines sorted by key.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "group_keys.h"
#include "line_reader.h"

namespace vox {

class SourceGroupIndex {
 public:
  static constexpr size_t kNone = SIZE_MAX;

  // Reads the whole of `in` and indexes its groups; languages are numbered
  // through `ids`.
  void Scan(LineReader& in, LanguageIds& ids);

  size_t size() const { return groups_.size(); }
  uint64_t start(size_t group) const { return groups_[group].start; }
  uint32_t count(size_t group) const { return groups_[group].count; }
  std::span<const KeyLine> keys(size_t group) const {
    return std::span<const KeyLine>(keys_).subspan(groups_[group].keys_begin, groups_[group].count);
  }
  // The group that starts at `line`, or kNone.
  size_t GroupAt(uint64_t line) const;
  // Every group that holds a line of the translation other than its main
  // line, in ascending order, once each.
  std::vector<size_t> Candidates(const GroupKeys& keys) const;

 private:
  struct Group {
    uint64_t start;
    uint32_t count;
    size_t keys_begin;  // into keys_
  };
  struct Entry {
    uint32_t language;
    uint64_t code;
    size_t group;
    bool operator<(const Entry& o) const {
      if (language != o.language) return language < o.language;
      if (code != o.code) return code < o.code;
      return group < o.group;
    }
  };

  std::vector<Group> groups_;
  std::vector<KeyLine> keys_;
  std::vector<Entry> by_line_;  // sorted
};

}  // namespace vox
