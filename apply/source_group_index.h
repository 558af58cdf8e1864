// The groups of string lines of a whole source, kept compactly to find where
// a translation group stands now: per group its first line and line count,
// per line its language and a hash of its code without surrounding blanks.
// A hash only proposes a place: the rewrite compares the lines themselves
// before it writes a group there.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "group_match.h"
#include "line_group.h"
#include "line_reader.h"

namespace vox {

class SourceGroupIndex {
 public:
  // A translation group as the index compares it.
  struct Keys {
    uint32_t main = 0;  // the main line's language
    struct Line {
      uint32_t language;
      uint64_t code;
    };
    std::vector<Line> lines;  // the lines with a language, in order
  };
  static constexpr size_t kNone = SIZE_MAX;

  // Reads the whole of `in` and indexes its groups.
  void Scan(LineReader& in);

  size_t size() const { return groups_.size(); }
  uint64_t start(size_t group) const { return groups_[group].start; }
  uint32_t count(size_t group) const { return groups_[group].count; }
  // The group that starts at `line`, or kNone.
  size_t GroupAt(uint64_t line) const;

  Keys KeysOf(const LineGroup& translation) const;
  // MatchGroup on the kept hashes.
  GroupMatch Judge(size_t group, const Keys& keys) const;
  // Every group that holds a line of the translation other than its main
  // line, in ascending order, once each.
  std::vector<size_t> Candidates(const Keys& keys) const;
  // The tag of line `line` (0-based) of a group.
  const std::string& TagOf(size_t group, uint32_t line) const;

 private:
  static constexpr uint32_t kNoLanguage = 0;
  static constexpr uint32_t kUnknownLanguage = UINT32_MAX;

  struct Group {
    uint64_t start;
    uint32_t count;
    size_t keys_begin;  // into keys_; the group's lines up to the next group's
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

  uint32_t LanguageOf(std::string_view tag, bool add);
  uint32_t KnownLanguageOf(std::string_view tag) const;

  std::map<std::string, uint32_t, std::less<>> languages_;
  std::vector<std::string> tags_{std::string()};  // by language
  std::vector<Group> groups_;
  std::vector<Keys::Line> keys_;
  std::vector<Entry> by_line_;  // sorted
};

}  // namespace vox
