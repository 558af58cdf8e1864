// Taking lines apart: FindCommentMarker, FindAnnotation and MakeLineEntry
// over arbitrary lines, each compared with a direct reading of the rule, and
// the invariants that the writers rely on: the code is the line's start with
// its marker blanked, the tag is in normal form and short, and a line written
// back as code, separator and tag reads back as the same code and tag.
//
// Input: the line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "line_group.h"
#include "source_line.h"
#include "text.h"

namespace vox::fuzz {
namespace {

struct Split {
  std::string code;
  bool commented = false;
  LanguageTag tag;
};

Split SplitOf(std::string_view line) {
  Split s;
  SplitSourceLine(line, &s.code, &s.commented, &s.tag);
  return s;
}

// The first non-blank character is "*", or it and the next are "&&".
bool ReferenceMarker(std::string_view s, size_t* position) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  if (i == s.size()) return false;
  if (s[i] == '*' || (s[i] == '&' && i + 1 < s.size() && s[i + 1] == '&')) {
    *position = i + 1;
    return true;
  }
  return false;
}

// The last "&&"; in the 20 characters from it, upper-cased, the first "VOX("
// and a first ")" after it.
bool ReferenceAnnotation(std::string_view s, size_t* position, std::string* tag) {
  *position = 0;
  tag->clear();
  size_t amp = 0;
  bool found = false;
  for (size_t i = s.size(); i >= 2; --i) {
    if (s[i - 1] == '&' && s[i - 2] == '&') {
      amp = i - 2;
      found = true;
      break;
    }
  }
  if (!found) return false;
  const std::string window = UpCaseCp437(s.substr(amp, 20));
  const size_t open = window.find("VOX(");
  const size_t close = window.find(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return false;
  *tag = "VOX(" + LowCaseCp437(std::string_view(window).substr(open + 4, close - open - 4)) + ")";
  *position = amp + 1;
  return true;
}

void CheckTagForm(const LanguageTag& tag, const auto& where) {
  FUZZ_CHECK(tag.size() <= 18 && tag.size() >= 5, "tag length: " + where());
  FUZZ_CHECK(tag.starts_with("VOX(") && tag.ends_with(")"), "tag form: " + where());
  const std::string_view code = std::string_view(tag).substr(4, tag.size() - 5);
  FUZZ_CHECK(code.find(')') == std::string_view::npos, "\")\" in the code: " + where());
  FUZZ_CHECK(LowCaseCp437(UpCaseCp437(code)) == code, "code not in lower case: " + where());
}

void CheckLine(std::string_view line) {
  const auto where = [&]() -> std::string { return "line \"" + Escape(line) + "\""; };

  FUZZ_CHECK(IsBlankLine(line) == (line.find_first_not_of(' ') == std::string_view::npos), where());
  // Cut after the last non-blank character; a text of blanks only stays.
  const std::string_view trimmed = TrimRight(line);
  const size_t last = line.find_last_not_of(' ');
  FUZZ_CHECK(trimmed == (last == std::string_view::npos ? line : line.substr(0, last + 1)),
             "TrimRight \"" + Escape(trimmed) + "\": " + where());

  size_t marker = 99999;
  size_t want_marker = 99999;
  const bool commented = FindCommentMarker(line, &marker);
  FUZZ_CHECK(commented == ReferenceMarker(line, &want_marker), "marker found: " + where());
  FUZZ_CHECK(marker == want_marker, "marker position " + std::to_string(marker) + ": " + where());

  size_t position = 99999;
  LanguageTag tag = "junk";
  size_t want_position = 0;
  std::string want_tag;
  const bool annotated = FindAnnotation(line, &position, &tag);
  FUZZ_CHECK(annotated == ReferenceAnnotation(line, &want_position, &want_tag),
             "annotation found: " + where());
  FUZZ_CHECK(position == want_position && tag == want_tag,
             "annotation \"" + Escape(tag) + "\" at " + std::to_string(position) + ": " + where());
  if (annotated) CheckTagForm(tag, where);

  // SplitSourceLine: the marker blanked, then the annotation cut off with at
  // most two blanks before it.
  const Split s = SplitOf(line);
  const auto split = [&]() -> std::string {
    return "code \"" + Escape(s.code) + "\" tag \"" + Escape(s.tag) + "\"; " + where();
  };
  FUZZ_CHECK(s.commented == commented, "commented: " + split());
  std::string blanked(line);
  if (commented) {
    blanked[marker - 1] = ' ';
    if (line[marker - 1] == '&') blanked[marker] = ' ';
  }
  size_t cut = 0;
  std::string blanked_tag;
  if (!ReferenceAnnotation(blanked, &cut, &blanked_tag)) {
    FUZZ_CHECK(s.tag.empty() && s.code == blanked, "no annotation: " + split());
  } else {
    CheckTagForm(s.tag, split);
    FUZZ_CHECK(s.tag == blanked_tag, "tag: " + split());
    const size_t before = cut - 1;  // characters before the "&&"
    FUZZ_CHECK(s.code.size() <= before && before - s.code.size() <= 2, "cut: " + split());
    FUZZ_CHECK(std::string_view(blanked).substr(0, before).starts_with(s.code),
               "prefix: " + split());
    FUZZ_CHECK(blanked.substr(s.code.size(), before - s.code.size()).find_first_not_of(' ') ==
                   std::string::npos,
               "only blanks are cut: " + split());
    if (before - s.code.size() < 2)
      FUZZ_CHECK(s.code.empty() || s.code.back() != ' ', "fewer than two blanks cut: " + split());
  }
  FUZZ_CHECK(s.code.size() <= line.size(), "code longer than the line: " + split());

  LineEntry entry;
  MakeLineEntry(line, &entry);
  FUZZ_CHECK(entry.text == line && entry.code == s.code && entry.commented == s.commented &&
                 entry.tag == s.tag,
             "MakeLineEntry: " + split());

  if (s.tag.empty() || s.tag.size() - 5 > 12) return;
  // Written back by a writer: active, shifted active and commented out.
  const std::string written = s.code + std::string(kSeparator) + s.tag;
  const Split active = SplitOf(written);
  if (s.code.find_first_not_of(' ') != std::string::npos) {
    FUZZ_CHECK(active.tag == s.tag, "written back \"" + Escape(written) + "\": " + split());
    size_t p = 0;
    if (!FindCommentMarker(s.code, &p))
      FUZZ_CHECK(!active.commented && active.code == s.code,
                 "written back \"" + Escape(written) + "\": " + split());
    const Split shifted = SplitOf(" " + written);
    FUZZ_CHECK(shifted.tag == s.tag && shifted.commented == active.commented &&
                   shifted.code == " " + active.code,
               "written back shifted: " + split());
  } else {
    // The separator's "&&" is then the line's comment marker.
    FUZZ_CHECK(active.commented && active.tag.empty(),
               "blank code written back \"" + Escape(written) + "\": " + split());
  }
  const Split starred = SplitOf("*" + written);
  FUZZ_CHECK(starred.commented && starred.tag == s.tag && starred.code == " " + s.code,
             "written back commented \"*" + Escape(written) + "\" gives code \"" +
                 Escape(starred.code) + "\" tag \"" + Escape(starred.tag) + "\": " + split());
}

}  // namespace
}  // namespace vox::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vox::fuzz::CheckLine(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
