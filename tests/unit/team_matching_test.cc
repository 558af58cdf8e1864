// The pieces of the team rules taken one by one: which translation lines a
// source group must hold, what the translated line becomes in the group, and
// the checks of the translated line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "applied_group.h"
#include "group_fitness.h"
#include "group_match.h"
#include "line_group.h"
#include "translated_line_checks.h"

namespace vox {
namespace {

LineGroup GroupOf(const std::vector<std::string>& lines) {
  LineGroup group;
  LineEntry entry;
  for (const std::string& line : lines) {
    MakeLineEntry(line, &entry);
    group.Add(entry, 10);
  }
  return group;
}

// The quick judgement of a group's fitness says "fit" only where the full
// one finds no fault, and says it for the usual group.
TEST(GroupFitness, SurelyFitOnlyWhereNoFaultIsFound) {
  struct Case {
    std::vector<std::string> lines;
    std::string language;
    uint64_t untagged, repeated, unconvertible;
    bool surely;
    bool fault;
  };
  const std::vector<std::string> usual = {"? 'a'  && VOX(it)", "? 'b'  && VOX(us)"};
  const Case cases[] = {
      {usual, "VOX(it)", 0, 0, 0, true, false},
      {usual, "VOX(us)", 0, 0, 0, true, false},
      {usual, "VOX(de)", 0, 0, 0, false, true},
      {usual, "", 0, 0, 0, false, false},  // the group's own main line tells
      {usual, "VOX(it)", 2, 0, 0, false, true},
      {usual, "VOX(it)", 0, 2, 0, false, true},
      {usual, "VOX(it)", 0, 0, 1, false, true},
      {{"? 'n'  && VOX()", "? 'a'  && VOX(it)"}, "VOX(it)", 0, 0, 0, true, false},
      {{"? 'a' && VOX(it) more", "? 'b'  && VOX(us)"}, "VOX(it)", 0, 0, 0, false, true},
      {{"? 'a'  && VOX(it)", "? 'b' && VOX(us) more"}, "VOX(it)", 0, 0, 0, true, false},
  };
  const TranslationText text;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.front() + " in " + c.language);
    TranslationGroup group;
    group.lines = GroupOf(c.lines);
    for (uint32_t i = 0; i < group.lines.count(); ++i) group.line_numbers[i] = i + 2;
    group.untagged_line = c.untagged;
    group.repeated_line = c.repeated;
    group.unconvertible_line = c.unconvertible;
    EXPECT_EQ(SurelyFitToMatch(group, c.language), c.surely);
    EXPECT_EQ(static_cast<bool>(UnfitToMatch(group, c.language, text)), c.fault);
  }
}

TEST(TranslatedLineCheck, Table) {
  struct Case {
    const char* translated;
    const char* original;
    bool open;
    bool differs;
  };
  const Case cases[] = {
      {"? 'Hola'", "? 'Hello'", false, false},
      {"   ?   'Hola'  ", "? 'Hello'", false, false},  // blanks aside
      {"\t? 'Hola'", "? 'Hello'", false, false},       // tabs too
      {"? \"Hola\"", "? 'Hello'", false, false},       // either quote
      {"SAY 'Hola'", "say 'Hello'", false, false},     // the case of names
      {"? 'l'hombre'", "? 'Hello'", true, true},       // an apostrophe inside
      {"? \"Hola", "? \"Hello\"", true, false},        // unterminated
      {"? [It's]", "? [It's]", false, false},          // a lone quote in both
      {"? [Es's", "? [It's]", false, true},
      {"@ 1, 4 SAY 'Hola'", "@ 1, 2 SAY 'Hello'", false, true},  // a SAY moved
      {"? 'Hola' + cName", "? 'Hello' + cNom", false, true},     // a name changed
      {"? 'Hola', 'x'", "? 'Hello'", false, true},
      {"", "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.translated);
    const TranslatedLineCheck check = CheckTranslatedLine(c.translated, c.original);
    EXPECT_EQ(check.leaves_string_open, c.open);
    EXPECT_EQ(check.code_differs, c.differs);
  }
}

TEST(MatchGroup, EveryComparedTranslationLineMustStandInTheSource) {
  const LineGroup translation =
      GroupOf({"   ? 'Hola'  && VOX(es)", "   ? 'Hello'  && VOX(us)", " ? 'Hallo'  && VOX(de)"});
  struct Case {
    std::vector<std::string> source;
    GroupMatch::Kind kind;
    bool missing;
  };
  const Case cases[] = {
      {{"   ? 'Hello'  && VOX(us)", "*  ? 'Hallo'  && VOX(de)"},
       GroupMatch::Kind::kByContent,
       false},
      // More languages in the source, in another order, other indentation.
      {{"? 'Hello'  && VOX(us)", "*? 'Ciao'  && VOX(it)", "*   ? 'Hallo'  && VOX(de)"},
       GroupMatch::Kind::kByContent,
       false},
      // The section's own line in the source is not compared.
      {{"   ? 'Hello'  && VOX(us)", "*  ? 'Hallo'  && VOX(de)", "*  ? 'Adios'  && VOX(es)"},
       GroupMatch::Kind::kByContent,
       false},
      {{"   ? 'Hello'  && VOX(us)"}, GroupMatch::Kind::kNone, true},
      {{"   ? 'Hello'  && VOX(us)", "*  ? 'Servus'  && VOX(de)"}, GroupMatch::Kind::kNone, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source.back());
    const LineGroup source = GroupOf(c.source);
    const GroupMatch m = MatchGroup(translation, "VOX(es)", EntriesOf(source));
    EXPECT_EQ(m.kind, c.kind);
    if (c.kind == GroupMatch::Kind::kNone) {
      EXPECT_EQ(m.missing, c.missing);
      EXPECT_EQ(m.line, 2u);  // the de line
    }
  }
  EXPECT_EQ(MatchGroup(GroupOf({"? 'Hola'  && VOX(es)"}), "VOX(es)",
                       EntriesOf(GroupOf({"? 'x'  && VOX(us)"})))
                .kind,
            GroupMatch::Kind::kNothingToCompare);
}

TEST(PutTranslatedLine, ReplacesOrAddsTheSectionsLineIndentedAsTheSource) {
  struct Case {
    std::vector<std::string> source;
    std::vector<std::string> codes;  // afterwards
    std::string translation = "  ? 'Hola'  && VOX(es)";
  };
  const Case cases[] = {
      // Added first, with the indentation of the first line.
      {{"      ? 'Hello'  && VOX(us)", "*     ? 'Hallo'  && VOX(de)"},
       {"      ? 'Hola'", "      ? 'Hello'", "      ? 'Hallo'"}},
      // Replaced where it stands, indented as that line.
      {{"? 'Hello'  && VOX(us)", "*   ? 'Adios'  && VOX(es)"}, {"? 'Hello'", "    ? 'Hola'"}},
      // A first line without a tag is the one translated.
      {{"\t? 'Hello'"}, {"\t? 'Hola'"}},
      // Indented as the translation already, or beyond eight blanks, or with a tab.
      {{"  ? 'Hello'  && VOX(us)", "*   ? 'Hallo'  && VOX(de)"},
       {"  ? 'Hola'", "  ? 'Hello'", "    ? 'Hallo'"}},
      {{"          ? 'Hello'  && VOX(us)"}, {"          ? 'Hola'", "          ? 'Hello'"}},
      {{"  \t? 'Hello'  && VOX(us)"}, {"  \t? 'Hola'", "  \t? 'Hello'"}},
      {{"\t ? 'Hello'  && VOX(us)"}, {"\t ? 'Hola'", "\t ? 'Hello'"}},
      {{"? 'Hello'  && VOX(us)", "*         \t ? 'Adios'  && VOX(es)"},
       {"? 'Hello'", "          \t ? 'Hola'"}},
      // The translation's own tabs go too, after as many blanks as the source's.
      {{"  ? 'Hello'  && VOX(us)"}, {"  ? 'Hola'", "  ? 'Hello'"}, "  \t? 'Hola'  && VOX(es)"},
      {{"  ? 'Hello'  && VOX(us)"}, {"  ? 'Hola'", "  ? 'Hello'"}, "  \t ? 'Hola'  && VOX(es)"},
      {{"\t? 'Hello'  && VOX(us)"}, {"\t? 'Hola'", "\t? 'Hello'"}, "\t? 'Hola'  && VOX(es)"},
  };
  std::string scratch;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source.front() + " | " + c.translation);
    const LineGroup translation = GroupOf({c.translation});
    LineGroup source = GroupOf(c.source);
    const LineGroup before = GroupOf(c.source);
    PutTranslatedLine(source, source.IndexOfTag("VOX(es)"), translation.entry(0), &scratch);
    ASSERT_EQ(source.count(), c.codes.size());
    for (uint32_t i = 0; i < source.count(); ++i) EXPECT_EQ(source.entry(i).code, c.codes[i]);
    // A line added first moves the others down whole.
    if (source.count() > before.count()) {
      for (uint32_t i = 1; i < source.count(); ++i) {
        const LineEntry& moved = source.entry(i);
        const LineEntry& was = before.entry(i - 1);
        EXPECT_EQ(moved.text, was.text);
        EXPECT_EQ(moved.tag, was.tag);
        EXPECT_EQ(moved.commented, was.commented);
        EXPECT_EQ(moved.hides_text, was.hides_text);
      }
    }
    EXPECT_EQ(source.IndexOfTag("VOX(es)") < source.count(), true);
  }
}

TEST(ActiveLanguage, IsTheFirstLinesOrTheFallback) {
  EXPECT_EQ(ActiveLanguage(GroupOf({"? 'a'  && VOX(de)", "*? 'b'  && VOX(us)"}), "VOX(us)"),
            "VOX(de)");
  EXPECT_EQ(ActiveLanguage(GroupOf({"? 'a'"}), "VOX(us)"), "VOX(us)");
}

}  // namespace
}  // namespace vox
