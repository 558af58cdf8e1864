#include "translated_line_checks.h"

#include <cstddef>
#include <cstring>

#include "text.h"

namespace vox {
namespace {

bool IsQuote(char c) { return c == '"' || c == '\''; }
// xBase names and keywords are the same in either case.
char Folded(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A walk through a line's code outside its strings.
struct Walk {
  std::string_view code;
  size_t at = 0;
  bool open = false;  // a string was left open

  // The next character that counts (a blank or tab does not), a string
  // standing for its opening quote; false at the end.
  bool Next(char* c) {
    while (at < code.size() && IsBlankOrTab(code[at])) ++at;
    if (at == code.size()) return false;
    *c = code[at++];
    if (IsQuote(*c)) {
      const void* end = std::memchr(code.data() + at, *c, code.size() - at);
      if (end == nullptr) {
        open = true;
        at = code.size();
      } else {
        at = static_cast<size_t>(static_cast<const char*>(end) - code.data()) + 1;
      }
    }
    return true;
  }
  // Walks to the end.
  void Finish() {
    char c = 0;
    while (Next(&c)) {
    }
  }
};

}  // namespace

// CheckTranslatedLine for a line that differs from the original.
TranslatedLineCheck CheckTranslatedLineApart(std::string_view translated,
                                             std::string_view original) {
  Walk t{translated};
  Walk o{original};
  TranslatedLineCheck check;
  for (;;) {
    // Most of the code outside the strings is the same, byte for byte.
    while (t.at < translated.size() && o.at < original.size() &&
           translated[t.at] == original[o.at] && !IsQuote(translated[t.at])) {
      ++t.at;
      ++o.at;
    }
    char ct = 0;
    char co = 0;
    const bool more_t = t.Next(&ct);
    const bool more_o = o.Next(&co);
    if (!more_t && !more_o) break;
    // A string stands for any string: '...' and "..." alike.
    if (more_t != more_o || IsQuote(ct) != IsQuote(co) ||
        (!IsQuote(ct) && Folded(ct) != Folded(co))) {
      check.code_differs = true;
      t.Finish();
      o.Finish();
      break;
    }
  }
  check.leaves_string_open = t.open && !o.open;
  return check;
}

}  // namespace vox
