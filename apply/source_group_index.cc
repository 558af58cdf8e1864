/*
 * Reads a source once into flat vectors and answers lookups on them by start line or by line key.
 * Scan fills the vectors and sorts by_key_, so it has to run before the lookups. Candidates then
 * names the groups that share a line with a translation, and Judge compares one group's keys with
 * it.
 */
#include "source_group_index.h"

#include <algorithm>

#include "source_cursor.h"

namespace vox {

void SourceGroupIndex::Scan(LineReader& in, LanguageIds& ids) {
  SourceCursor cursor(in, nullptr);
  LineGroup group;
  std::vector<KeyLine> keys;
  for (;;) {
    if (cursor.TakeGroup(&group)) {
      starts_.push_back(group.first_line());
      lines_begin_.push_back(languages_.size());
      KeysOfSource(group, ids, &keys);
      for (const KeyLine& key : keys) {
        // The index pushed is the one this line is about to get in languages_ and codes_. A line
        // without a language stays out of by_key_ but keeps its slot there, so positions within
        // the group hold.
        if (key.language != LanguageIds::kNone) by_key_.push_back(languages_.size());
        languages_.push_back(key.language);
        codes_.push_back(key.code);
      }
    } else if (!cursor.SkipLine()) {
      break;
    }
  }
  std::sort(by_key_.begin(), by_key_.end(),
            [this](uint64_t a, uint64_t b) { return KeyLess(a, b); });
}

bool SourceGroupIndex::KeyLess(uint64_t a, uint64_t b) const {
  if (languages_[a] != languages_[b]) return languages_[a] < languages_[b];
  if (codes_[a] != codes_[b]) return codes_[a] < codes_[b];
  return a < b;
}

size_t SourceGroupIndex::GroupAt(uint64_t line) const {
  // starts_ ascends because the cursor only moves forward, which the binary search needs.
  const auto at = std::lower_bound(starts_.begin(), starts_.end(), line);
  if (at == starts_.end() || *at != line) return kNone;
  return static_cast<size_t>(at - starts_.begin());
}

GroupMatch SourceGroupIndex::Judge(size_t group, const GroupKeys& keys) const {
  const uint64_t begin = lines_begin_[group];
  return JudgeKeysAt(
      count(group),
      [&](uint32_t i) {
        return KeyLine{languages_[begin + i], codes_[begin + i]};
      },
      keys);
}

std::vector<size_t> SourceGroupIndex::Candidates(const GroupKeys& keys) const {
  std::vector<size_t> found;
  for (const KeyLine& t : keys.lines) {
    if (t.language == keys.main) continue;
    // The first line whose key is not below the translation line's.
    const auto below = [&](uint64_t line, const KeyLine& key) {
      if (languages_[line] != key.language) return languages_[line] < key.language;
      return codes_[line] < key.code;
    };
    for (auto at = std::lower_bound(by_key_.begin(), by_key_.end(), t, below);
         at != by_key_.end() && languages_[*at] == t.language && codes_[*at] == t.code; ++at) {
      // The group whose lines hold this one: the last that begins at or before it.
      const auto holder = std::upper_bound(lines_begin_.begin(), lines_begin_.end(), *at);
      found.push_back(static_cast<size_t>(holder - lines_begin_.begin()) - 1);
    }
  }
  std::sort(found.begin(), found.end());
  // A group that matches on two lines was found twice.
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

}  // namespace vox
