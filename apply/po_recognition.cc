#include "po_recognition.h"

#include "po_reader.h"

namespace vox {
namespace {

// `line` begins with `keyword` followed by a blank or a string.
bool StartsWithKeyword(std::string_view line, std::string_view keyword) {
  if (!line.starts_with(keyword)) return false;
  if (line.size() == keyword.size()) return true;
  const char next = line[keyword.size()];
  return IsPoSpace(next) || next == '"';
}

}  // namespace

PoVerdict RecognisePo(std::string_view head, bool whole) {
  // A byte-order mark before a PO file: the PO reader refuses it, by line.
  if (head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);
  size_t at = 0;
  while (at < head.size()) {
    const size_t end = head.find('\n', at);
    if (end == std::string_view::npos && !whole) return PoVerdict::kUndecided;
    std::string_view line = head.substr(at, end == std::string_view::npos ? head.npos : end - at);
    at = end == std::string_view::npos ? head.size() : end + 1;
    while (!line.empty() && IsPoSpace(line.front())) line.remove_prefix(1);
    if (line.empty() || line.front() == '#') continue;
    return StartsWithKeyword(line, "msgid") || StartsWithKeyword(line, "msgctxt")
               ? PoVerdict::kPo
               : PoVerdict::kNotPo;
  }
  return whole ? PoVerdict::kNotPo : PoVerdict::kUndecided;
}

}  // namespace vox
