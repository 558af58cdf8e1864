#include "translated_line_checks.h"

#include <cstddef>

namespace vox {
namespace {

// xBase names and keywords are the same in either case.
char Folded(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Walks `code` outside its strings: the next character that counts (a
// blank or tab does not), with a whole string given as one quote character.
class CodeWalk {
 public:
  explicit CodeWalk(std::string_view code) : code_(code) {}
  // False at the end; `*c` is the next character, or the quote of a string.
  bool Next(char* c) {
    while (at_ < code_.size() && (code_[at_] == ' ' || code_[at_] == '\t')) ++at_;
    if (at_ == code_.size()) return false;
    *c = code_[at_++];
    if (*c == '"' || *c == '\'') {
      const size_t end = code_.find(*c, at_);
      if (end == std::string_view::npos) {
        open_ = true;
        at_ = code_.size();
      } else {
        at_ = end + 1;
      }
    }
    return true;
  }
  bool left_open() const { return open_; }

 private:
  std::string_view code_;
  size_t at_ = 0;
  bool open_ = false;
};

}  // namespace

bool QuotesPair(std::string_view code) {
  CodeWalk walk(code);
  char c = 0;
  while (walk.Next(&c)) {
  }
  return !walk.left_open();
}

bool SameCodeOutsideStrings(std::string_view a, std::string_view b) {
  CodeWalk wa(a);
  CodeWalk wb(b);
  char ca = 0;
  char cb = 0;
  for (;;) {
    const bool more_a = wa.Next(&ca);
    const bool more_b = wb.Next(&cb);
    if (more_a != more_b) return false;
    if (!more_a) return true;
    // A string stands for any string: '...' and "..." alike.
    const bool string_a = ca == '"' || ca == '\'';
    const bool string_b = cb == '"' || cb == '\'';
    if (string_a != string_b || (!string_a && Folded(ca) != Folded(cb))) return false;
  }
}

}  // namespace vox
