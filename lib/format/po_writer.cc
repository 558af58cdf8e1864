/*
 * Appends PO text to the caller's string, one entry at a time, each ending in an empty line that
 * parts it from the next. Contexts, ids, translations and header fields pass through PoQuoted, so
 * a quote, backslash or line end in them cannot break the syntax. Comments and references are not
 * quoted, only kept to one line each.
 */
#include "po_writer.h"

#include "utf8.h"

namespace vox {
namespace {

void AppendCommentLines(std::string_view mark, const std::vector<std::string>& lines,
                        std::string* out) {
  for (const std::string& line : lines) {
    out->append(mark);
    // A comment ends at its line end: one inside would start a line of its own.
    for (char c : line) out->push_back(c == '\n' || c == '\r' ? ' ' : c);
    out->push_back('\n');
  }
}

void AppendKeyword(std::string_view keyword, std::string_view text, std::string* out) {
  out->append(keyword);
  out->push_back(' ');
  out->append(PoQuoted(text));
  out->push_back('\n');
}

}  // namespace

std::string PoQuoted(std::string_view text) {
  std::string quoted = "\"";
  quoted.reserve(text.size() + 2);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (static_cast<unsigned char>(c) >= 0x80) {
      // A valid UTF-8 character as it is, a stray byte escaped.
      char32_t character = 0;
      const size_t size = Utf8SequenceAt(text.substr(i), &character);
      if (size != 0) {
        quoted.append(text.substr(i, size));
        // The loop's own ++i steps over the last byte of the sequence.
        i += size - 1;
        continue;
      }
    }
    switch (c) {
      case '"':
        quoted.append("\\\"");
        break;
      case '\\':
        quoted.append("\\\\");
        break;
      case '\n':
        quoted.append("\\n");
        break;
      case '\t':
        quoted.append("\\t");
        break;
      case '\r':
        quoted.append("\\r");
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
          const auto u = static_cast<unsigned char>(c);
          // Three octal digits even for small values, so that a digit next in the text is not read
          // as part of the escape: 1Bh gives \033.
          quoted.push_back('\\');
          quoted.push_back(static_cast<char>('0' + (u >> 6)));
          quoted.push_back(static_cast<char>('0' + ((u >> 3) & 7)));
          quoted.push_back(static_cast<char>('0' + (u & 7)));
        } else {
          quoted.push_back(c);
        }
    }
  }
  quoted.push_back('"');
  return quoted;
}

void AppendPoEntry(const PoEntry& entry, std::string* out) {
  AppendCommentLines("#. ", entry.comments, out);
  AppendCommentLines("#: ", entry.references, out);
  if (entry.fuzzy) out->append("#, fuzzy\n");
  // The flag decides, not the text: an empty context is still written.
  if (entry.has_context) AppendKeyword("msgctxt", entry.context, out);
  AppendKeyword("msgid", entry.id, out);
  AppendKeyword("msgstr", entry.translation, out);
  out->push_back('\n');
}

void AppendPoHeader(const std::vector<std::pair<std::string, std::string>>& fields,
                    std::string* out) {
  out->append("msgid \"\"\nmsgstr \"\"\n");
  for (const auto& [name, value] : fields) {
    // Each field is a string on its own line that continues the empty msgstr; its line end is
    // written as the escape \n.
    out->append(PoQuoted(name + ": " + value + "\n"));
    out->push_back('\n');
  }
  out->push_back('\n');
}

}  // namespace vox
