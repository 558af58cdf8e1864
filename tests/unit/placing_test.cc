// Placing a stale section: the groups that stand near their expected places
// are placed from a window of the source that moves along with them, the
// others with what a filter of the whole source tells and from its groups
// gathered anew. Where the window ends must not change a single byte or
// message: the same edited sources are applied with windows of a few lines
// (most groups placed through the filter and the gathering) and with one
// that holds the whole source (neither ever used).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "line_reader.h"
#include "matched_section.h"
#include "memory_output.h"
#include "reporter.h"
#include "scoped_fd.h"
#include "source_cursor.h"
#include "stored_section.h"
#include "temp_dir.h"
#include "translation_file.h"

namespace vox {
namespace {

using test::MemoryOutput;
using test::TempDir;

struct Outcome {
  std::string source;
  std::string console;
  int error = 0;
};

// Applies the one section of `vox` to `source` with VOX(it) active.
Outcome Apply(const std::string& source, const std::string& vox, int64_t reach) {
  TempDir dir;
  dir.Write("S.PRG", source);
  dir.Write("t.vox", vox);
  MemoryOutput console;
  Reporter reporter("VOXapply", console);
  StoredSection stored;
  {
    Fd fd = -1;
    EXPECT_EQ(RealDisk().OpenRead(dir / "t.vox", &fd), 0);
    ScopedFd closing(RealDisk(), fd);
    LineReader lines(RealDisk(), fd);
    TranslationReader reader(lines);
    for (TranslationReader::Item item = reader.Next(); item != TranslationReader::Item::kEnd;
         item = reader.Next()) {
      if (item == TranslationReader::Item::kGroup && !reader.group().lines.IsEmpty())
        stored.Add(reader.group());
    }
  }
  FoldedNames names(RealDisk());
  MatchedSection section(names, reporter, "S.PRG", "t.vox", "VOX(it)", "VOX(it)", reach);
  Outcome outcome;
  LocatedSource located;
  EXPECT_EQ(LocateSource(RealDisk(), dir / "S.PRG", &located), 0);
  EXPECT_EQ(section.Begin(dir / "S.PRG", located), 0);
  EXPECT_EQ(section.Place(stored), 0);
  outcome.error = section.Complete().error;
  outcome.source = dir.Read("S.PRG");
  outcome.console = console.Contents();
  return outcome;
}

using Unit = std::vector<std::string>;  // a plain line, or the lines of a group

std::string Join(const std::vector<Unit>& units) {
  std::string text;
  for (const Unit& u : units)
    for (const std::string& line : u) text += line + "\r\n";
  return text;
}

bool IsGroup(const Unit& u) { return u[0].find("&& VOX(") != std::string::npos; }

// What VOXrep extracts for VOX(it), the main lines translated.
std::string Extract(const std::vector<Unit>& units) {
  std::string vox = "*==>  File  [S.PRG]  && VOX(it)\r\n";
  uint64_t line = 1;
  for (const Unit& u : units) {
    if (IsGroup(u)) {
      vox += "[]------[" + std::to_string(line) + ":" + std::to_string(u.size()) + "]\r\n";
      const std::string code = u[0].substr(0, u[0].find("  && "));
      vox += code + "!  && VOX(it)\r\n";
      for (std::string l : u) {
        if (l[0] == '*') l[0] = ' ';
        vox += l + "\r\n";
      }
    }
    line += u.size();
  }
  return vox + "[]------[0:0]\r\n";
}

TEST(Placing, WhereTheWindowEndsChangesNothing) {
  std::mt19937 random(20261224);
  const auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
  const auto at = [&](const std::vector<Unit>& units) {
    return static_cast<std::ptrdiff_t>(pick(units.size() + 1));
  };
  int moved_or_missing = 0;
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    std::vector<Unit> units;
    const size_t n = 20 + pick(120);
    for (size_t u = 0; u < n; ++u) {
      if (pick(3) == 0) {
        units.push_back({"x := " + std::to_string(u)});
        continue;
      }
      // Few names, so that groups stand twice and the nearest one counts.
      const std::string id = "g" + std::to_string(pick(n / 3 + 1));
      const std::string lead = pick(2) == 0 ? "" : "   ";
      Unit group = {lead + "? '" + id + " us'  && VOX(us)"};
      if (pick(3) != 0) group.push_back("*" + lead + "? '" + id + " de'  && VOX(de)");
      if (pick(3) == 0) group.push_back("*" + lead + "? '" + id + " fr'  && VOX(fr)");
      units.push_back(group);
    }
    const std::string vox = Extract(units);

    for (int e = 0, edits = 1 + static_cast<int>(pick(6)); e < edits; ++e) {
      switch (pick(5)) {
        case 0: {  // lines added, a few or many
          const size_t count = 1 + pick(pick(2) == 0 ? 3 : 40);
          for (size_t i = 0; i < count; ++i)
            units.insert(units.begin() + at(units), Unit{"* new " + std::to_string(i)});
          break;
        }
        case 1:  // a unit goes, maybe a group with it
          if (units.size() > 1)
            units.erase(units.begin() + static_cast<std::ptrdiff_t>(pick(units.size())));
          break;
        case 2: {  // a group changes one of its lines
          Unit& u = units[pick(units.size())];
          if (IsGroup(u) && u.size() > 1) u[1].insert(u[1].find("'") + 1, "~");
          break;
        }
        case 3: {  // a group stands twice
          const Unit copy = units[pick(units.size())];
          units.insert(units.begin() + at(units), copy);
          break;
        }
        default: {  // a run of units moves
          const size_t from = pick(units.size());
          const size_t len = 1 + pick(std::min<size_t>(8, units.size() - from));
          const std::vector<Unit> block(units.begin() + static_cast<std::ptrdiff_t>(from),
                                        units.begin() + static_cast<std::ptrdiff_t>(from + len));
          units.erase(units.begin() + static_cast<std::ptrdiff_t>(from),
                      units.begin() + static_cast<std::ptrdiff_t>(from + len));
          units.insert(units.begin() + at(units), block.begin(), block.end());
        }
      }
    }
    const std::string edited = Join(units);

    const Outcome whole = Apply(edited, vox, int64_t{1} << 40);
    EXPECT_EQ(whole.error, 0);
    EXPECT_NE(whole.source, edited);
    if (!whole.console.empty()) ++moved_or_missing;
    for (const int64_t reach : {0, 1, 3, 10}) {
      SCOPED_TRACE(reach);
      const Outcome near = Apply(edited, vox, reach);
      EXPECT_EQ(near.error, whole.error);
      EXPECT_EQ(near.console, whole.console);
      EXPECT_EQ(near.source, whole.source);
    }
  }
  // The edits moved groups or lost some in most rounds.
  EXPECT_GT(moved_or_missing, 30);
}

// The lines of the group that starts `source`, taken apart by the cursor,
// with `like` (lines taken apart beforehand) offered as what they may be,
// and `spare` as what any of them may be.
std::vector<LineEntry> TakeGroupOf(const std::string& source, const std::vector<std::string>& like,
                                   const std::string* spare = nullptr) {
  TempDir dir;
  dir.Write("S.PRG", source);
  Fd fd = -1;
  EXPECT_EQ(RealDisk().OpenRead(dir / "S.PRG", &fd), 0);
  ScopedFd closing(RealDisk(), fd);
  LineReader in(RealDisk(), fd, LineCheck::kSource);
  SourceCursor cursor(in, nullptr);
  std::vector<LineEntry> offered(like.size());
  for (size_t i = 0; i < like.size(); ++i) MakeLineEntry(like[i], &offered[i]);
  LineEntry spare_entry;
  if (spare != nullptr) MakeLineEntry(*spare, &spare_entry);
  LineGroup group;
  EXPECT_TRUE(cursor.ReadGroup(&group, offered, spare != nullptr ? &spare_entry : nullptr));
  return std::vector<LineEntry>(&group.entry(0), &group.entry(0) + group.count());
}

// A line offered as what a source line may be is taken as it only where
// taking the source line apart would give the same: the source's own text,
// code, tag, comment marker and hidden text, whatever is offered.
TEST(Placing, OfferedLinesNeverChangeHowSourceLinesAreTakenApart) {
  const std::string active = "  ? 'a'  && VOX(us)";
  const std::vector<std::string> commented = {
      "* ? 'b'  && VOX(de)",  "  *? 'b'  && VOX(de)",  "*   ? 'b'  && VOX(de)",
      "&&? 'b'  && VOX(de)",  "** ? 'b'  && VOX(de)",  "*&& ? 'b'  && VOX(de)",
      "* ? 'b' && VOX(de) x", "* ? 'b'  && x VOX(de)", "*  ? 'b'  &&  vox(DE) ",
  };
  const std::vector<std::string> offers = {
      "  ? 'b'  && VOX(de)",   "   ? 'b'  && VOX(de)",   "    ? 'b'  && VOX(de)",
      "  ? 'b'  && VOX(fr)",   "  ? 'c'  && VOX(de)",    "* ? 'b'  && VOX(de)",
      "  & ? 'b'  && VOX(de)", " * ? 'b'  && VOX(de)",   "   ? 'b' && VOX(de) x",
      "  ? 'b'  && x VOX(de)", "   ? 'b'  &&  vox(DE) ", "Y ? 'b'  && VOX(de)",
      "  Y? 'b'  && VOX(de)",  " Y ? 'b'  && VOX(de)",   "",
  };
  for (const std::string& line : commented) {
    const std::string source = active + "\r\n" + line + "\r\nx\r\n";
    const std::vector<LineEntry> plain = TakeGroupOf(source, {});
    for (const std::string& offer : offers) {
      // Offered in its place, as the spare for any line, and as both.
      const struct {
        const char* how;
        std::vector<std::string> like;
        const std::string* spare;
      } ways[] = {
          {"offered", {active, offer}, nullptr},
          {"spare", {active}, &offer},
          {"spare only", {}, &offer},
          {"offered and spare", {active, offer}, &offer},
      };
      for (const auto& way : ways) {
        SCOPED_TRACE(std::string(way.how) + ": " + line + " | " + offer);
        const std::vector<LineEntry> offered = TakeGroupOf(source, way.like, way.spare);
        ASSERT_EQ(offered.size(), plain.size());
        for (size_t i = 0; i < plain.size(); ++i) {
          EXPECT_EQ(offered[i].text, plain[i].text);
          EXPECT_EQ(offered[i].code, plain[i].code);
          EXPECT_EQ(offered[i].tag, plain[i].tag);
          EXPECT_EQ(offered[i].commented, plain[i].commented);
          EXPECT_EQ(offered[i].hides_text, plain[i].hides_text);
        }
      }
    }
  }
}

// Lines of one group that differ from the lines offered by their markers
// alone each keep a text of their own, however many there are and however
// long.
TEST(Placing, EveryCommentedLineOfAGroupKeepsItsOwnText) {
  for (const size_t commented : {1u, 2u, 5u, 99u}) {
    SCOPED_TRACE(commented);
    std::string source = "  ? 'a'  && VOX(us)\r\n";
    std::vector<std::string> like = {"  ? 'a'  && VOX(us)"};
    std::vector<std::string> texts = {"  ? 'a'  && VOX(us)"};
    for (size_t i = 0; i < commented; ++i) {
      // Long enough for some to find the cursor's room full.
      const std::string code =
          "? '" + std::to_string(i) + std::string(40 + i % 7, 'x') + "'  && VOX(";
      const std::string tag = {static_cast<char>('a' + i / 26 % 26),
                               static_cast<char>('a' + i % 26)};
      texts.push_back(" *" + code + tag + ")");
      like.push_back("  " + code + tag + ")");
      source += texts.back() + "\r\n";
    }
    source += "x\r\n";
    const std::vector<LineEntry> offered = TakeGroupOf(source, like);
    ASSERT_EQ(offered.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
      EXPECT_EQ(offered[i].text, texts[i]);
      EXPECT_EQ(offered[i].commented, i > 0);
    }
  }
}

// Lines of a group taken as lines offered keep their texts when the reader
// refills its buffer while the group is read, moving the bytes of the lines
// read before: small blocks put the buffer's edge at every line of it.
TEST(Placing, GroupLinesKeepTheirTextsAcrossTheReadersRefills) {
  const std::vector<std::string> texts = {
      "  ? 'first line of the group'  && VOX(us)",
      "* ? 'second line, commented'  && VOX(de)",
      "  ? 'third line, active in the source'  && VOX(fr)",
      "* ? 'fourth line'  && VOX(it)",
  };
  // The lines offered: the source's with their markers taken off, the
  // third one differing from the source's.
  const std::vector<std::string> like = {
      "  ? 'first line of the group'  && VOX(us)",
      "  ? 'second line, commented'  && VOX(de)",
      "  ? 'third line, not the source's'  && VOX(fr)",
      "  ? 'fourth line'  && VOX(it)",
  };
  std::vector<LineEntry> offered(like.size());
  for (size_t i = 0; i < like.size(); ++i) MakeLineEntry(like[i], &offered[i]);
  for (const size_t before : {0u, 1u, 2u, 5u}) {
    std::string source;
    for (size_t i = 0; i < before; ++i) source += "x = " + std::to_string(i) + "\r\n";
    // The third line ends the group: an active line starts the next one.
    for (const std::string& text : texts) source += text + "\r\n";
    source += "x\r\n";
    TempDir dir;
    dir.Write("S.PRG", source);
    for (const size_t first : {16u, 24u, 40u, 64u, 100u}) {
      for (const size_t large : {64u, 128u, 256u}) {
        SCOPED_TRACE(std::to_string(before) + " lines before, blocks " + std::to_string(first) +
                     " and " + std::to_string(large));
        Fd fd = -1;
        ASSERT_EQ(RealDisk().OpenRead(dir / "S.PRG", &fd), 0);
        ScopedFd closing(RealDisk(), fd);
        LineReader in(RealDisk(), fd, LineCheck::kSource);
        in.SetBlockSizes(first, large);
        SourceCursor cursor(in, nullptr);
        ASSERT_TRUE(cursor.CopyUpTo(before + 1));
        LineGroup group;
        ASSERT_TRUE(cursor.ReadGroup(&group, offered));
        ASSERT_EQ(group.count(), 2u);
        EXPECT_EQ(cursor.lines_as_offered(), 2u);
        for (uint32_t i = 0; i < group.count(); ++i) {
          EXPECT_EQ(group.entry(i).text, texts[i]);
          EXPECT_EQ(group.entry(i).commented, i == 1);
        }
        EXPECT_EQ(group.entry(1).tag, "VOX(de)");
        EXPECT_EQ(group.entry(1).code, "  ? 'second line, commented'");
        // The line after the group is the next one read, whole.
        ASSERT_TRUE(cursor.ReadGroup(&group, {}));
        ASSERT_GE(group.count(), 1u);
        EXPECT_EQ(group.entry(0).text, texts[2]);
        EXPECT_EQ(in.error(), 0);
      }
    }
  }
}

}  // namespace
}  // namespace vox
