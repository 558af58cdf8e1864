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
// Input: byte 0 says which sections to skip (bit k: the k-th, counted
// modulo 8), the rest is the translation file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "line_group.h"
#include "line_reader.h"
#include "memory_file.h"
#include "source_line.h"
#include "translation_file.h"

namespace vox::fuzz {
namespace {

using Item = TranslationReader::Item;

// What a reader must deliver, worked out in one plain pass.
struct Event {
  enum Kind { kHeader, kGroup, kEnd, kOverflow, kRejected } kind = kEnd;
  std::string name;  // kHeader
  uint64_t first = 0;
  uint64_t count = 0;
  std::vector<std::string> lines;  // kGroup
  uint64_t too_long_line = 0;      // kEnd
  uint64_t line = 0;               // kRejected
};

Event MakeEvent(Event::Kind kind) {
  Event e;
  e.kind = kind;
  return e;
}

std::vector<Event> Expected(LineReader& lines, uint8_t skips) {
  std::vector<Event> events;
  bool ignoring = true;
  bool collecting = false;  // the last event is a group still taking lines
  uint64_t last_end = 0;    // last line of the section's last accepted group
  uint64_t line_number = 0;
  unsigned sections = 0;
  std::string line;
  for (;;) {
    const ReadResult read = lines.ReadSourceLine(&line);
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
    group_lines.push_back(line);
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

void Compare(std::string_view file, uint8_t skips) {
  test::MemoryFile reader_file(file);
  test::MemoryFile model_file(file);
  LineReader reader_lines(RealDisk(), reader_file.fd());
  LineReader model_lines(RealDisk(), model_file.fd());
  const std::vector<Event> events = Expected(model_lines, skips);
  TranslationReader reader(reader_lines);
  LineGroup& group = reader.group().lines;

  const auto context = [&]() -> std::string {
    return "file \"" + Escape(file.substr(0, 800)) + "\"";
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
          FUZZ_CHECK(group.entry(i).text == want.lines[i],
                     "group line \"" + Escape(group.entry(i).text) + "\"; " + where());
        }
        if (group.count() > 0)
          FUZZ_CHECK(group.first_line() == want.first, "first line of the group; " + where());
        group.Clear();
        break;
      case Event::kEnd:
        FUZZ_CHECK(reader.too_long_line() == want.too_long_line,
                   "too long line " + std::to_string(reader.too_long_line()) + "; " + where());
        FUZZ_CHECK(reader.Next() == Item::kEnd, "end repeats; " + where());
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
  return vox::fuzz::RunWithOptions(
      data, size, [](uint8_t skips, std::string_view file) { vox::fuzz::Compare(file, skips); });
}
