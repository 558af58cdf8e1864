// The translation-file reader over arbitrary files, compared item by item
// with a plain model of the reading rules: file headers start sections,
// nothing is taken while ignoring, blank lines are skipped, a group header is
// accepted when its first line lies beyond the last line of the section's
// previous group and its count is 1 to 100, a rejected one voids the rest of
// the section (and is reported, unless it is the end marker), reading stops
// at a line of 210 characters or more, and a UTF-8 byte-order mark before the
// first line is dropped. The caller may skip a section (as the applier does
// for a source it cannot open).
//
// Each file is read twice: plainly (lines of any bytes, too long at 210
// bytes), and as the applier reads it (through the UTF-8 probe, lines up to
// three times that length, NUL refused). Read so, a file that begins with a
// byte-order mark or is valid UTF-8 throughout with a character above 7Fh is
// UTF-8: a line is too long at 210 characters, and each group line is
// converted to the code page, or kept as it is and named the group's first
// unconvertible line. A file of other bytes above 7Fh is read as bytes; the
// line the reader names as holding UTF-8 then must be a group line that does.
// Every group line is taken apart as the line rule takes any line apart.
//
// Input: byte 0 says which sections to skip (bit k: the k-th, counted
// modulo 8), the rest is the translation file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "code_page.h"
#include "fuzz_check.h"
#include "line_group.h"
#include "line_reader.h"
#include "memory_file.h"
#include "source_line.h"
#include "translation_file.h"
#include "utf8.h"
#include "utf8_probe.h"

namespace vox::fuzz {
namespace {

using Item = TranslationReader::Item;

// UTF-8 decoded the strict way, written apart from the product's decoder:
// the length of the sequence at `p` (0: none), its value in `*c`.
size_t DecodeOne(std::string_view s, size_t at, char32_t* c) {
  const auto byte = [&](size_t i) -> unsigned {
    return at + i < s.size() ? static_cast<unsigned char>(s[at + i]) : 0x100u;
  };
  const auto cont = [&](size_t i) { return (byte(i) & 0xC0u) == 0x80u; };
  const unsigned b0 = byte(0);
  if (b0 < 0x80) {
    *c = b0;
    return 1;
  }
  // The lowest and highest second byte each lead byte allows.
  unsigned low = 0x80;
  unsigned high = 0xBF;
  size_t size = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    size = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    size = 3;
    if (b0 == 0xE0) low = 0xA0;
    if (b0 == 0xED) high = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    size = 4;
    if (b0 == 0xF0) low = 0x90;
    if (b0 == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
  } else {
    return 0;
  }
  if (byte(1) < low || byte(1) > high) return 0;
  for (size_t i = 2; i < size; ++i)
    if (!cont(i)) return 0;
  char32_t value = b0 & (0x7Fu >> size);
  for (size_t i = 1; i < size; ++i) value = (value << 6) | (byte(i) & 0x3Fu);
  *c = value;
  return size;
}

bool ValidUtf8(std::string_view s, bool* above_ascii) {
  *above_ascii = false;
  for (size_t at = 0; at < s.size();) {
    char32_t c = 0;
    const size_t n = DecodeOne(s, at, &c);
    if (n == 0) return false;
    *above_ascii |= c >= 0x80;
    at += n;
  }
  return true;
}

bool HoldsMultiByteSequence(std::string_view s) {
  for (size_t at = 0; at < s.size(); ++at) {
    char32_t c = 0;
    if (static_cast<unsigned char>(s[at]) >= 0x80 && DecodeOne(s, at, &c) > 1) return true;
  }
  return false;
}

// How the file is read: plainly, or as the applier does, and then as UTF-8
// or as bytes.
struct Mode {
  bool as_applier = false;
  bool utf8 = false;
  bool bytes = false;  // as the applier, holding bytes above 7Fh that are not UTF-8
};

// A group line as the model expects the reader to hold it, and what the
// group records of a line it could not convert.
struct Conversion {
  std::string text;
  bool converted = true;
  char32_t refused = 0;
};

Conversion Convert(std::string_view line, const CodePage& page) {
  Conversion out;
  for (size_t at = 0; at < line.size();) {
    char32_t c = 0;
    const size_t n = DecodeOne(line, at, &c);
    int byte = -1;
    if (n != 0 && c < 0x80) byte = static_cast<int>(c);
    for (int b = 0x80; n != 0 && byte < 0 && b <= 0xFF; ++b)
      if (page.Character(static_cast<unsigned char>(b)) == c) byte = b;
    if (byte < 0) {
      out.converted = false;
      out.refused = n == 0 ? 0 : c;
      out.text.assign(line);
      return out;
    }
    out.text.push_back(static_cast<char>(byte));
    at += n;
  }
  return out;
}

// What a reader must deliver, worked out in one plain pass.
struct Event {
  enum Kind { kHeader, kGroup, kEnd, kOverflow, kRejected } kind = kEnd;
  std::string name;  // kHeader
  uint64_t first = 0;
  uint64_t count = 0;
  std::vector<std::string> lines;   // kGroup
  uint64_t unconvertible_line = 0;  // kGroup
  char32_t unconvertible = 0;
  uint64_t too_long_line = 0;  // kEnd
  uint64_t line = 0;           // kRejected
};

// The group lines that hold a UTF-8 sequence above 7Fh, for a file read as bytes.
struct ModelFacts {
  std::vector<uint64_t> utf8_group_lines;
};

Event MakeEvent(Event::Kind kind) {
  Event e;
  e.kind = kind;
  return e;
}

std::vector<Event> Expected(LineReader& lines, uint8_t skips, const Mode& mode,
                            const CodePage& page, ModelFacts* facts) {
  std::vector<Event> events;
  bool ignoring = true;
  bool collecting = false;  // the last event is a group still taking lines
  uint64_t last_end = 0;    // last line of the section's last accepted group
  uint64_t line_number = 0;
  unsigned sections = 0;
  std::string line;
  for (;;) {
    ReadResult read = lines.ReadSourceLine(&line);
    if (read == ReadResult::kLine && line.size() >= kLongLine) {
      // Read as UTF-8, a line is as long as the bytes that begin a character.
      size_t characters = 0;
      for (char c : line) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
      if (!mode.utf8 || characters >= kLongLine) read = ReadResult::kTooLong;
    }
    if (read != ReadResult::kLine) {
      Event end = MakeEvent(Event::kEnd);
      if (read == ReadResult::kTooLong) end.too_long_line = line_number + 1;
      events.push_back(end);
      return events;
    }
    ++line_number;
    if (line_number == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
    std::string name;
    if (ParseFileHeader(line, &name)) {
      events.push_back(MakeEvent(Event::kHeader));
      events.back().name = name;
      // The caller skips some sections.
      ignoring = ((skips >> (sections++ % 8)) & 1) != 0;
      collecting = false;
      last_end = 0;
      continue;
    }
    if (ignoring || IsBlankLine(line)) continue;
    uint64_t first = 0;
    uint64_t count = 0;
    if (ParseGroupHeader(line, &first, &count)) {
      collecting = first <= kMaxHeaderNumber && first > last_end && count >= 1 &&
                   count <= LineGroup::kCapacity;
      if (collecting) {
        last_end = first + count - 1;
        events.push_back(MakeEvent(Event::kGroup));
        events.back().first = first;
        events.back().count = count;
      } else {
        ignoring = true;
        if (first != 0 || count != 0) {
          events.push_back(MakeEvent(Event::kRejected));
          events.back().line = line_number;
        }
      }
      continue;
    }
    if (!collecting) continue;  // before the section's first group
    std::vector<std::string>& group_lines = events.back().lines;
    if (group_lines.size() == LineGroup::kCapacity) {
      events.push_back(MakeEvent(Event::kOverflow));
      return events;
    }
    Event& group = events.back();
    if (!mode.utf8) {
      if (mode.bytes && HoldsMultiByteSequence(line))
        facts->utf8_group_lines.push_back(line_number);
      group_lines.push_back(line);
      continue;
    }
    Conversion conversion = Convert(line, page);
    if (!conversion.converted && group.unconvertible_line == 0) {
      group.unconvertible_line = line_number;
      group.unconvertible = conversion.refused;
    }
    group_lines.push_back(std::move(conversion.text));
  }
}

std::string_view ItemName(Item item) {
  switch (item) {
    case Item::kFileHeader:
      return "file header";
    case Item::kGroup:
      return "group";
    case Item::kEnd:
      return "end";
    case Item::kRejectedHeader:
      return "rejected header";
  }
  return "?";
}

void Compare(std::string_view file, uint8_t skips, bool as_applier) {
  Mode mode;
  mode.as_applier = as_applier;
  if (as_applier) {
    bool above_ascii = false;
    const bool valid = ValidUtf8(file, &above_ascii);
    mode.utf8 = file.starts_with(kByteOrderMark) || (valid && above_ascii);
    mode.bytes = !mode.utf8 && !valid;
  }
  const CodePage& page = DefaultCodePage();
  test::MemoryFile reader_file(file);
  test::MemoryFile model_file(file);
  TranslationText text{&page};
  Utf8Probe probe(RealDisk(), reader_file.fd(), page, &text);
  LineReader reader_lines =
      as_applier ? LineReader(probe, reader_file.fd(), LineCheck::kTranslation, kLongUtf8Line)
                 : LineReader(RealDisk(), reader_file.fd());
  LineReader model_lines(RealDisk(), model_file.fd(), LineCheck::kNone,
                         as_applier ? kLongUtf8Line : kLongLine);
  ModelFacts facts;
  const std::vector<Event> events = Expected(model_lines, skips, mode, page, &facts);
  TranslationReader reader(reader_lines, {}, as_applier ? &text : nullptr);
  LineGroup& group = reader.group().lines;

  const auto context = [&]() -> std::string {
    return std::string(as_applier ? "as the applier reads it" : "plainly") +
           (mode.utf8 ? ", UTF-8" : "") + ", file \"" + Escape(file.substr(0, 800)) + "\"";
  };
  unsigned sections = 0;
  for (size_t n = 0; n < events.size(); ++n) {
    const Event& want = events[n];
    const auto where = [&]() -> std::string {
      return "item " + std::to_string(n + 1) + "; " + context();
    };
    Item got = Item::kEnd;
    try {
      got = reader.Next();
    } catch (const GroupOverflow&) {
      // Thrown while the overflowing group is read, before it can be returned.
      FUZZ_CHECK(want.kind == Event::kGroup && n + 1 < events.size() &&
                     events[n + 1].kind == Event::kOverflow,
                 "unexpected group overflow; " + where());
      return;
    }
    FUZZ_CHECK(want.kind != Event::kOverflow, "no group overflow; " + where());
    static constexpr Item kItems[] = {Item::kFileHeader, Item::kGroup, Item::kEnd, Item::kEnd,
                                      Item::kRejectedHeader};
    FUZZ_CHECK(got == kItems[want.kind], std::string(ItemName(got)) + ", expected " +
                                             std::string(ItemName(kItems[want.kind])) + "; " +
                                             where());
    switch (want.kind) {
      case Event::kHeader:
        FUZZ_CHECK(reader.file_name() == want.name,
                   "name \"" + Escape(reader.file_name()) + "\"; " + where());
        if ((skips >> (sections++ % 8)) & 1) reader.SkipSection();
        break;
      case Event::kGroup:
        FUZZ_CHECK(reader.group().first == want.first && reader.group().count == want.count,
                   "group " + std::to_string(reader.group().first) + ":" +
                       std::to_string(reader.group().count) + ", expected " +
                       std::to_string(want.first) + ":" + std::to_string(want.count) + "; " +
                       where());
        FUZZ_CHECK(group.count() == want.lines.size(),
                   std::to_string(group.count()) + " group lines, expected " +
                       std::to_string(want.lines.size()) + "; " + where());
        for (uint32_t i = 0; i < group.count(); ++i) {
          const LineEntry& entry = group.entry(i);
          FUZZ_CHECK(entry.text == want.lines[i],
                     "group line \"" + Escape(entry.text) + "\"; " + where());
          // Taken apart as the line rule takes any line apart.
          std::string code;
          bool commented = false;
          LanguageTag tag;
          SplitSourceLine(want.lines[i], &code, &commented, &tag);
          FUZZ_CHECK(entry.code == code && entry.commented == commented && entry.tag == tag &&
                         entry.hides_text == AnnotationHidesText(want.lines[i]),
                     "group line \"" + Escape(entry.text) + "\" taken apart as code \"" +
                         Escape(entry.code) + "\", tag \"" + Escape(entry.tag) + "\"" +
                         (entry.commented ? ", commented" : "") +
                         (entry.hides_text ? ", hiding text" : "") + "; expected \"" +
                         Escape(code) + "\", \"" + Escape(tag) + "\"; " + where());
        }
        if (group.count() > 0)
          FUZZ_CHECK(group.first_line() == want.first, "first line of the group; " + where());
        FUZZ_CHECK(reader.group().unconvertible_line == want.unconvertible_line &&
                       reader.group().unconvertible == want.unconvertible,
                   "unconvertible line " + std::to_string(reader.group().unconvertible_line) +
                       " (" + CharacterName(reader.group().unconvertible) + "), expected " +
                       std::to_string(want.unconvertible_line) + " (" +
                       CharacterName(want.unconvertible) + "); " + where());
        group.Clear();
        break;
      case Event::kEnd:
        FUZZ_CHECK(reader.too_long_line() == want.too_long_line,
                   "too long line " + std::to_string(reader.too_long_line()) + "; " + where());
        FUZZ_CHECK(reader.Next() == Item::kEnd, "end repeats; " + where());
        if (const uint64_t named = reader.utf8_line_read_as_bytes(); named != 0) {
          bool holds = false;
          for (uint64_t line : facts.utf8_group_lines) holds |= line == named;
          FUZZ_CHECK(holds, "line " + std::to_string(named) +
                                " named as holding UTF-8 is no group line that does; " + where());
        }
        return;
      case Event::kRejected:
        FUZZ_CHECK(
            reader.rejected().line == want.line,
            "rejected header at line " + std::to_string(reader.rejected().line) + "; " + where());
        break;
      case Event::kOverflow:  // checked above
        break;
    }
  }
}

}  // namespace
}  // namespace vox::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return vox::fuzz::RunWithOptions(data, size, [](uint8_t skips, std::string_view file) {
    vox::fuzz::Compare(file, skips, false);
    // The applier refuses a file that holds a NUL byte as no text file.
    if (file.find('\0') == std::string_view::npos) vox::fuzz::Compare(file, skips, true);
  });
}
