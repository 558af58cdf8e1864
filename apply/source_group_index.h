// The groups of string lines of a whole source, kept compactly to find where
// a translation group stands now: per group its first line and where its
// lines' keys begin, per line its key (group_keys.h), and the lines ordered
// by key.
#pragma once

#include <cstdint>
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

  size_t size() const { return starts_.size(); }
  uint64_t start(size_t group) const { return starts_[group]; }
  uint32_t count(size_t group) const {
    return static_cast<uint32_t>(LinesEnd(group) - lines_begin_[group]);
  }
  // The language of line `line` (0-based) of a group.
  uint32_t language(size_t group, uint32_t line) const {
    return languages_[lines_begin_[group] + line];
  }
  // The group that starts at `line`, or kNone.
  size_t GroupAt(uint64_t line) const;
  GroupMatch Judge(size_t group, const GroupKeys& keys) const;
  // Every group that holds a line of the translation other than its main
  // line, in ascending order, once each.
  std::vector<size_t> Candidates(const GroupKeys& keys) const;

 private:
  size_t LinesEnd(size_t group) const {
    return group + 1 < lines_begin_.size() ? lines_begin_[group + 1] : languages_.size();
  }
  bool KeyLess(uint64_t a, uint64_t b) const;

  // Per group.
  std::vector<uint64_t> starts_;
  std::vector<uint64_t> lines_begin_;  // into the per line vectors
  // Per line of a group.
  std::vector<uint32_t> languages_;
  std::vector<uint64_t> codes_;
  // The lines with a language, by (language, code, line).
  std::vector<uint64_t> by_key_;
};

}  // namespace vox
