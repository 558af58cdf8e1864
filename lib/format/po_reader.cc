/*
 * Turns the text of a PO file into PoEntry records in UTF-8 and looks up fields in the header
 * entry's msgstr. ReadPo runs a Parser over the raw bytes; the Parser pulls one Token at a time
 * from a Lexer and holds it as its lookahead. The header's charset is known only after parsing, so
 * a second step either converts the strings from a code page or checks the whole text as UTF-8. A
 * fault travels up as false with a PoReadFailure filled in, and parsing stops at the first one.
 */
#include "po_reader.h"

#include <set>
#include <tuple>
#include <utility>

#include "code_page.h"
#include "utf8.h"

namespace vox {
namespace {

// The brackets count as keyword characters so that "msgstr[0]" comes out as one token.
bool IsKeywordCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '[' || c == ']';
}
// -1 for anything but a hex digit, which is how the \x escape finds its end.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One token, with the line it stands on. A comment leaves `text` empty: of its content only the
// fuzzy flag is kept.
struct Token {
  enum class Kind { kEnd, kComment, kKeyword, kString } kind = Kind::kEnd;
  uint64_t line = 0;
  bool obsolete = false;
  bool fuzzy = false;  // a "#," comment with the fuzzy flag
  std::string text;    // a keyword, or a string with its escapes undone
};

// Splits the text into keywords, strings and comments. A "#~" at the start
// of a line makes the tokens after it on that line obsolete ones.
class Lexer {
 public:
  explicit Lexer(std::string_view text) : text_(text) {}

  // False with *failure set at a fault.
  bool Next(Token* token, PoReadFailure* failure) {
    *token = Token{};
    for (;;) {
      while (at_ < text_.size() && IsPoSpace(text_[at_])) ++at_;
      if (at_ == text_.size()) {
        // The end is a token of kind kEnd, not a fault. After a final line feed its line is one
        // past the last: 4 for a text of three ended lines.
        token->line = line_;
        return true;
      }
      if (text_[at_] != '\n') break;
      ++at_;
      ++line_;
      obsolete_ = false;
      line_start_ = true;
    }
    token->line = line_;
    const char c = text_[at_];
    // "#~" counts only as the first thing on its line, blanks aside. "#~|" is left out here and so
    // falls through to the comment branch, which skips the whole line.
    if (c == '#' && line_start_ && at_ + 1 < text_.size() && text_[at_ + 1] == '~' &&
        !(at_ + 2 < text_.size() && text_[at_ + 2] == '|')) {
      // The rest of the line is an obsolete entry's.
      at_ += 2;
      obsolete_ = true;
      line_start_ = false;
      // Starts over behind the marker with obsolete_ set. As line_start_ is now false, a second
      // "#~" on the same line is read as an ordinary comment.
      return Next(token, failure);
    }
    line_start_ = false;
    token->obsolete = obsolete_;
    if (c == '#') {
      // The comment stops before its line feed, which the next call must still see to count the
      // line and reset the flags kept per line.
      const size_t end = LineEnd();
      const std::string_view comment = text_.substr(at_, end - at_);
      token->kind = Token::Kind::kComment;
      token->fuzzy = comment.size() > 1 && comment[1] == ',' && HasFuzzyFlag(comment.substr(2));
      at_ = end;
      return true;
    }
    if (c == '"') return String(token, failure);
    if (IsKeywordCharacter(c)) {
      const size_t begin = at_;
      while (at_ < text_.size() && IsKeywordCharacter(text_[at_])) ++at_;
      // Any word passes as a keyword here; the Parser decides which ones it knows.
      token->kind = Token::Kind::kKeyword;
      token->text = text_.substr(begin, at_ - begin);
      return true;
    }
    return Fail(failure, "syntax error");
  }

 private:
  size_t LineEnd() const {
    const size_t end = text_.find('\n', at_);
    return end == std::string_view::npos ? text_.size() : end;
  }
  // Compares whole flags split at commas and blanks: " c-format, fuzzy" has the flag, "fuzzyish"
  // has not.
  static bool HasFuzzyFlag(std::string_view flags) {
    size_t i = 0;
    while (i < flags.size()) {
      while (i < flags.size() && (flags[i] == ',' || IsPoSpace(flags[i]))) ++i;
      const size_t begin = i;
      while (i < flags.size() && flags[i] != ',' && !IsPoSpace(flags[i])) ++i;
      if (flags.substr(begin, i - begin) == "fuzzy") return true;
    }
    return false;
  }
  bool Fail(PoReadFailure* failure, std::string_view reason) const {
    failure->line = line_;
    failure->reason = reason;
    return false;
  }
  // Reads from the opening quote to the closing one and undoes the escapes. A string may not run
  // over a line feed, so line_ needs no update in here. The result is bytes in the file's own
  // charset, as \x and octal escapes can produce any byte.
  bool String(Token* token, PoReadFailure* failure) {
    token->kind = Token::Kind::kString;
    std::string& out = token->text;
    ++at_;
    for (;;) {
      if (at_ == text_.size() || text_[at_] == '\n')
        return Fail(failure, "end of line within string");
      const char c = text_[at_++];
      if (c == '"') return true;
      if (c != '\\') {
        out.push_back(c);
        continue;
      }
      if (at_ == text_.size() || text_[at_] == '\n')
        return Fail(failure, "end of line within string");
      const char e = text_[at_++];
      switch (e) {
        case 'n':
          out.push_back('\n');
          break;
        case 't':
          out.push_back('\t');
          break;
        case 'r':
          out.push_back('\r');
          break;
        case 'a':
          out.push_back('\a');
          break;
        case 'b':
          out.push_back('\b');
          break;
        case 'f':
          out.push_back('\f');
          break;
        case 'v':
          out.push_back('\v');
          break;
        case '\\':
        case '"':
        case '\'':
        case '?':
          out.push_back(e);
          break;
        case 'x': {
          unsigned value = 0;
          size_t digits = 0;
          while (at_ < text_.size() && HexValue(text_[at_]) >= 0) {
            // Takes every hex digit that follows, however many, and keeps the low byte, so the
            // value cannot overflow: \x141 goes 1, 14h, 141h and is cut to 41h, an "A".
            value = (value * 16 + static_cast<unsigned>(HexValue(text_[at_++]))) & 0xFF;
            ++digits;
          }
          if (digits == 0) return Fail(failure, "invalid control sequence");
          out.push_back(static_cast<char>(value));
          break;
        }
        default:
          if (e >= '0' && e <= '7') {
            unsigned value = static_cast<unsigned>(e - '0');
            // At most three octal digits, the first already in `value`: \101 gives 65, an "A", and
            // \1012 gives "A" followed by "2". \777 is 511 and is cut to 255.
            for (int n = 1; n < 3 && at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '7';
                 ++n)
              value = value * 8 + static_cast<unsigned>(text_[at_++] - '0');
            out.push_back(static_cast<char>(value & 0xFF));
            break;
          }
          return Fail(failure, "invalid control sequence");
      }
    }
  }

  // A view, not a copy: the text must outlive the lexer.
  std::string_view text_;
  size_t at_ = 0;
  uint64_t line_ = 1;
  bool obsolete_ = false;
  // True until the first token or "#~" of the current line.
  bool line_start_ = true;
};

bool IsIndexedMsgstr(std::string_view keyword) {
  // The shortest match, "msgstr[0]", has 9 characters, so "msgstr[]" fails. The digits start after
  // the 7 characters of "msgstr["; taking 8 off the size leaves out the closing bracket too.
  if (!keyword.starts_with("msgstr[") || !keyword.ends_with("]") || keyword.size() < 9)
    return false;
  for (char c : keyword.substr(7, keyword.size() - 8))
    if (c < '0' || c > '9') return false;
  return true;
}

bool IsKnownKeyword(std::string_view k) {
  return k == "msgctxt" || k == "msgid" || k == "msgid_plural" || k == "msgstr" ||
         IsIndexedMsgstr(k);
}

class Parser {
 public:
  Parser(std::string_view text, std::vector<PoEntry>* entries) : lexer_(text), entries_(entries) {}

  // Returns failure_ as it was constructed when nothing went wrong. Entries completed before a
  // fault stay in `entries_`.
  PoReadFailure Run() {
    if (!Advance()) return failure_;
    bool fuzzy = false;
    for (;;) {
      if (token_.kind == Token::Kind::kEnd) return failure_;
      if (token_.kind == Token::Kind::kComment) {
        // Flags gather over all comments ahead of an entry. Entry stops on the comment after it
        // without consuming it, so that comment's flag goes to the next entry.
        fuzzy |= token_.fuzzy;
        if (!Advance()) return failure_;
        continue;
      }
      if (!Entry(fuzzy)) return failure_;
      fuzzy = false;
    }
  }

 private:
  bool Advance() { return lexer_.Next(&token_, &failure_); }
  bool Fail(uint64_t line, std::string_view reason) {
    failure_.line = line;
    failure_.reason = reason;
    return false;
  }
  bool IsKeyword(std::string_view k) const {
    return token_.kind == Token::Kind::kKeyword && token_.text == k;
  }
  // The strings after a keyword, joined; at least one.
  bool Strings(bool obsolete, std::string* value) {
    // Steps over the keyword itself. On success token_ is the first token that is no string, ready
    // for the caller to test.
    if (!Advance()) return false;
    if (token_.kind != Token::Kind::kString) return Fail(token_.line, "syntax error");
    while (token_.kind == Token::Kind::kString) {
      if (token_.obsolete != obsolete) return Fail(token_.line, "inconsistent use of #~");
      value->append(token_.text);
      if (!Advance()) return false;
    }
    return true;
  }
  // Expects token_ on the entry's first keyword and leaves it on the first token after the entry.
  // Each part must agree with that keyword on being obsolete. A comment between the parts is a
  // fault, since the tests below accept only the keyword due next.
  bool Entry(bool fuzzy) {
    if (token_.kind != Token::Kind::kKeyword) return Fail(token_.line, "syntax error");
    if (!IsKnownKeyword(token_.text))
      return Fail(token_.line, "keyword \"" + token_.text + "\" unknown");
    PoEntry entry;
    entry.fuzzy = fuzzy;
    entry.line = token_.line;
    const bool obsolete = token_.obsolete;
    if (IsKeyword("msgctxt")) {
      entry.has_context = true;
      if (!Strings(obsolete, &entry.context)) return false;
    }
    if (!IsKeyword("msgid")) return Fail(token_.line, "syntax error");
    if (token_.obsolete != obsolete) return Fail(token_.line, "inconsistent use of #~");
    if (!Strings(obsolete, &entry.id)) return false;
    if (IsKeyword("msgid_plural")) {
      if (token_.obsolete != obsolete) return Fail(token_.line, "inconsistent use of #~");
      entry.plural = true;
      // Parsed to check the syntax, then dropped: PoEntry has no place for the plural id.
      std::string plural;
      if (!Strings(obsolete, &plural)) return false;
      if (token_.kind != Token::Kind::kKeyword || !IsIndexedMsgstr(token_.text))
        return Fail(entry.line, "missing 'msgstr[]' section");
      // The first form in the text becomes the translation; the others are read, checked and
      // dropped.
      bool first = true;
      while (token_.kind == Token::Kind::kKeyword && IsIndexedMsgstr(token_.text)) {
        if (token_.obsolete != obsolete) return Fail(token_.line, "inconsistent use of #~");
        std::string form;
        if (!Strings(obsolete, &form)) return false;
        if (first) entry.translation = std::move(form);
        first = false;
      }
    } else if (IsKeyword("msgstr")) {
      if (token_.obsolete != obsolete) return Fail(token_.line, "inconsistent use of #~");
      if (!Strings(obsolete, &entry.translation)) return false;
    } else if (token_.kind == Token::Kind::kKeyword && IsIndexedMsgstr(token_.text)) {
      return Fail(entry.line, "missing 'msgid_plural' section");
    } else {
      return Fail(entry.line, "missing 'msgstr' section");
    }
    // The end of an entry: the next one, a comment, or the end of the file.
    if (token_.kind == Token::Kind::kKeyword && !IsKnownKeyword(token_.text))
      return Fail(token_.line, "keyword \"" + token_.text + "\" unknown");
    // Known keywords that cannot open an entry, such as a second msgstr.
    if (token_.kind == Token::Kind::kKeyword && !IsKeyword("msgctxt") && !IsKeyword("msgid"))
      return Fail(token_.line, "syntax error");
    // Obsolete entries take part too, so one with the same context and id as a live entry is a
    // duplicate. has_context is in the key because an empty msgctxt differs from none. The key
    // copies the strings, which the move below needs.
    if (!seen_.insert({entry.has_context, entry.context, entry.id}).second)
      return Fail(entry.line, "duplicate message definition");
    if (!obsolete) entries_->push_back(std::move(entry));
    return true;
  }

  Lexer lexer_;
  std::vector<PoEntry>* entries_;
  Token token_;
  PoReadFailure failure_;
  std::set<std::tuple<bool, std::string, std::string>> seen_;
};

// The line of the byte at `offset` of `text`.
uint64_t LineOf(std::string_view text, size_t offset) {
  uint64_t line = 1;
  for (size_t i = 0; i < offset; ++i)
    if (text[i] == '\n') ++line;
  return line;
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Names under which a file is read as UTF-8: UTF-8 itself, ASCII (a part of
// it), and the placeholder that a template's header holds until a
// translator names the charset.
bool ReadAsUtf8(std::string_view charset) {
  // An empty name, from a header that states no charset, also means UTF-8.
  std::string name;
  for (char c : charset) name.push_back(Upper(c));
  return name.empty() || name == "UTF-8" || name == "UTF8" || name == "CHARSET" ||
         name == "ASCII" || name == "US-ASCII" || name == "ANSI_X3.4-1968";
}

// The code page that a charset names as GNU gettext spells them
// ("ISO-8859-1", "ISO_8859-1", "CP1252", "CP850"; also "WINDOWS-1252" and
// "IBM850"); nullptr for none.
const CodePage* PageOfCharset(std::string_view charset) {
  std::string name;
  // Folded to one spelling first: "iso_8859-1" becomes "ISO-8859-1" and is looked up whole, while
  // "cp1252" becomes "CP1252" and is looked up as "1252".
  for (char c : charset) name.push_back(c == '_' ? '-' : Upper(c));
  std::string_view number = name;
  for (std::string_view prefix : {"CP", "IBM", "WINDOWS-"}) {
    if (number.starts_with(prefix)) {
      number.remove_prefix(prefix.size());
      return number.empty() || number.find_first_not_of("0123456789") != number.npos
                 ? nullptr
                 : FindCodePage(number);
    }
  }
  return name.starts_with("ISO-") ? FindCodePage(name) : nullptr;
}

// Where the charset's name stands in a header entry's msgstr: in the first
// Content-Type field, after "charset=" (in any case), up to a ";" or a
// blank. False when it names none.
bool FindCharset(std::string_view header, size_t* at, size_t* size) {
  // Only ASCII letters change, byte for byte, so offsets in `lower` hold in `header` as well.
  std::string lower;
  for (char c : header)
    lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  size_t line = 0;
  while (line < lower.size()) {
    size_t end = lower.find('\n', line);
    if (end == std::string::npos) end = lower.size();
    if (std::string_view(lower).substr(line, end - line).starts_with("content-type:")) {
      const size_t key = lower.find("charset=", line);
      // The search may run on into later lines; a hit past `end` belongs to another field. For
      // "Content-Type: text/plain; charset=CP1252" the key is at 26, the name at 34 with size 6.
      if (key == std::string::npos || key >= end) return false;
      *at = key + 8;
      *size = 0;
      while (*at + *size < end && lower[*at + *size] != ';' && !IsPoSpace(lower[*at + *size]))
        ++*size;
      return true;
    }
    line = end + 1;
  }
  return false;
}

// Every text of the entries, bytes of `page`, in UTF-8; the header's
// charset then says UTF-8. False with *failure set at a byte the page does
// not define.
bool ConvertEntries(const CodePage& page, std::string_view charset, std::vector<PoEntry>* entries,
                    PoReadFailure* failure) {
  const Utf8Encoder encoder(page);
  std::string converted;
  for (PoEntry& e : *entries) {
    for (std::string* text : {&e.context, &e.id, &e.translation}) {
      for (char c : *text) {
        // Unsigned, as a negative char would spoil the lookup and the two hex digits below.
        const auto byte = static_cast<unsigned char>(c);
        if (page.Character(byte) != 0) continue;
        static constexpr char kHex[] = "0123456789ABCDEF";
        failure->line = e.line;
        failure->reason = std::string("byte ") + kHex[byte >> 4] + kHex[byte & 15] +
                          "h is no character of charset " + std::string(charset);
        return false;
      }
      converted.clear();
      encoder.Append(*text, &converted);
      text->swap(converted);
    }
    // Searched again after the conversion, which can lengthen the text and shift the name.
    size_t at = 0;
    size_t size = 0;
    if (e.IsHeader() && FindCharset(e.translation, &at, &size))
      e.translation.replace(at, size, "UTF-8");
  }
  return true;
}

}  // namespace

std::string PoCharset(std::string_view header) {
  size_t at = 0;
  size_t size = 0;
  return FindCharset(header, &at, &size) ? std::string(header.substr(at, size)) : std::string();
}

// Replaces the content of `entries`. After a syntax failure alone, the entries before it are kept;
// after a charset or byte failure, none are.
PoReadFailure ReadPo(std::string_view text, std::vector<PoEntry>* entries) {
  entries->clear();
  // The syntax is ASCII: the text is read as bytes, then its strings taken
  // in the charset that its header names.
  const PoReadFailure failure = Parser(text, entries).Run();
  for (const PoEntry& e : *entries) {
    if (!e.IsHeader()) continue;
    // A copy, because ConvertEntries overwrites the name in the header while still holding a view
    // of this one.
    const std::string charset = PoCharset(e.translation);
    if (ReadAsUtf8(charset)) break;
    const CodePage* page = PageOfCharset(charset);
    if (page == nullptr) {
      const PoReadFailure unknown = {
          e.line, "charset " + charset + " unknown, convert the file with msgconv -t UTF-8"};
      entries->clear();
      return unknown;
    }
    PoReadFailure bad_byte;
    if (ConvertEntries(*page, charset, entries, &bad_byte)) return failure;
    entries->clear();
    // Of two faults the one on the lower line is reported; on a tie, the bad byte.
    return failure && failure.line < bad_byte.line ? failure : bad_byte;
  }
  Utf8Check check;
  if (!check.Feed(text) || !check.Finish()) {
    entries->clear();
    // The check has only said that something is wrong; this walk goes sequence by sequence to the
    // first bad one to find its line.
    size_t at = 0;
    char32_t character = 0;
    while (at < text.size()) {
      const size_t size = Utf8SequenceAt(text.substr(at), &character);
      if (size == 0) break;
      at += size;
    }
    return {LineOf(text, at), "bytes that are not UTF-8"};
  }
  return failure;
}

// The first field of that name, letter case ignored, without blanks around its value: "language"
// finds "de" in "Language: de". A missing field and an empty one both give an empty string.
std::string PoHeaderField(std::string_view header, std::string_view name) {
  size_t at = 0;
  while (at < header.size()) {
    size_t end = header.find('\n', at);
    if (end == std::string_view::npos) end = header.size();
    const std::string_view line = header.substr(at, end - at);
    at = end + 1;
    const size_t colon = line.find(':');
    // Equal lengths keep name[i] in range below, and a line without a colon drops out here too.
    if (colon != name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < colon && same; ++i) {
      const auto fold = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
      };
      same = fold(line[i]) == fold(name[i]);
    }
    if (!same) continue;
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && IsPoSpace(value.front())) value.remove_prefix(1);
    while (!value.empty() && IsPoSpace(value.back())) value.remove_suffix(1);
    return std::string(value);
  }
  return {};
}

}  // namespace vox
