// VOXapply over sources that changed after their translation file was
// extracted: every group lands where its lines stand now, a group whose lines
// changed or went is reported and not applied, and running the same command
// twice changes nothing the second time.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "lines.h"
#include "run_process.h"
#include "temp_dir.h"
#include "translation_lines.h"

namespace vox {
namespace {

using test::GroupHeader;
using test::Lines;
using test::ReadFile;
using test::RunIn;
using test::RunResult;
using test::TempDir;

using Text = std::vector<std::string>;  // the lines of a CR LF file

std::string Example(std::string_view name) {
  return ReadFile(std::string(VOX_SOURCE_DIR) + "/examples/" + std::string(name));
}

Text Split(std::string_view text) {
  Text lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    lines.emplace_back(text.substr(start, end - start));
    if (end == std::string_view::npos) break;
    start = end + 2;
  }
  return lines;
}

size_t Find(const Text& text, std::string_view line) {
  const auto at = std::find(text.begin(), text.end(), line);
  EXPECT_NE(at, text.end()) << "no line " << line;
  return static_cast<size_t>(at - text.begin());
}

// Edits by content, so that the same edit can be made to a source and to the
// result of applying a translation to it: the lines named are no group lines.
void InsertBefore(Text& text, std::string_view anchor, const Text& lines) {
  text.insert(text.begin() + static_cast<std::ptrdiff_t>(Find(text, anchor)), lines.begin(),
              lines.end());
}
void Delete(Text& text, std::string_view line) {
  text.erase(text.begin() + static_cast<std::ptrdiff_t>(Find(text, line)));
}
// Lines `first` to `last` (inclusive) cut out and put before `before`.
void Move(Text& text, std::string_view first, std::string_view last, std::string_view before) {
  const size_t from = Find(text, first);
  const size_t to = Find(text, last) + 1;
  const Text block(text.begin() + static_cast<std::ptrdiff_t>(from),
                   text.begin() + static_cast<std::ptrdiff_t>(to));
  text.erase(text.begin() + static_cast<std::ptrdiff_t>(from),
             text.begin() + static_cast<std::ptrdiff_t>(to));
  InsertBefore(text, before, block);
}

// A translation file without the group whose header is `header` (its
// lines up to the next header go with it).
std::string WithoutGroup(const std::string& vox, std::string_view header) {
  Text lines = Split(vox);
  const size_t at = Find(lines, header);
  size_t end = at + 1;
  while (end < lines.size() && !lines[end].starts_with("[]") && !lines[end].starts_with("*==>"))
    ++end;
  lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at),
              lines.begin() + static_cast<std::ptrdiff_t>(end));
  return Lines(lines);
}

class ChangedSources : public ::testing::Test {
 protected:
  // The bundled CUSTEDIT.PRG with `edit` made to it and to the result of
  // applying `vox` to the unedited file: what applying to the edited file
  // must give.
  Text Expected(const std::string& vox, void (*edit)(Text&)) {
    TempDir fresh;
    fresh.Write("CUSTEDIT.PRG", Example("CUSTEDIT.PRG"));
    fresh.Write("it.vox", vox);
    const RunResult r = RunIn(VOXAPPLY_PATH, {"it.vox", "VOX(it)"}, fresh);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    Text result = Split(fresh.Read("CUSTEDIT.PRG"));
    edit(result);
    return result;
  }

  void WriteEdited(void (*edit)(Text&)) {
    Text source = Split(Example("CUSTEDIT.PRG"));
    edit(source);
    dir_.Write("CUSTEDIT.PRG", Lines(source));
    dir_.Write("it.vox", vox_);
  }

  // /CHECK first: it must touch nothing and foretell the real run.
  RunResult CheckThenApply() {
    const auto before = dir_.Stamps();
    const RunResult check = RunIn(VOXAPPLY_PATH, {"it.vox", "VOX(it)", "/check"}, dir_);
    EXPECT_EQ(dir_.Stamps(), before);
    const RunResult r = RunIn(VOXAPPLY_PATH, {"it.vox", "VOX(it)"}, dir_);
    EXPECT_EQ(check.exit_code, r.exit_code);
    EXPECT_EQ(check.err, r.err);
    return r;
  }

  // The bundled translation file of CUSTEDIT.PRG, its first section.
  const std::string vox_ = Example("it.vox").substr(0, Example("it.vox").find("*==>", 10));
  TempDir dir_;
};

void InsertAndDelete(Text& t) {
  InsertBefore(t, "* CUSTEDIT.PRG", {"* Changed: two lines more at the top,", "* one less below."});
  Delete(t, "   CLEAR SCREEN");
  InsertBefore(t, "   READ", {"   SET CURSOR ON"});
}

TEST_F(ChangedSources, EveryGroupLandsWhereItsLinesStandNow) {
  WriteEdited(InsertAndDelete);
  const RunResult r = CheckThenApply();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err,
            "VOXapply: CUSTEDIT.PRG: 8 groups were found away from their stated places, moved by "
            "+1 to +2 lines\n");
  EXPECT_EQ(Split(dir_.Read("CUSTEDIT.PRG")), Expected(vox_, InsertAndDelete));
}

TEST_F(ChangedSources, AMovedBlockTakesItsGroupsAlong) {
  // The block's group stands right after it, with the lines that follow.
  auto edit = [](Text& t) {
    Move(t, "   * A record is written only after the user said 'Yes' to MSG_SAVE.", "   ENDIF",
         "   USE (DB_CUSTOMER) INDEX (IX_CUSTNAME) NEW");
  };
  WriteEdited(edit);
  const RunResult r = CheckThenApply();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("groups were found away from their stated places"), std::string::npos)
      << r.err;
  EXPECT_EQ(Split(dir_.Read("CUSTEDIT.PRG")), Expected(vox_, edit));
}

void ChangeGermanLine(Text& t) {
  t[Find(t, "*  @ 5, 4 SAY \"Ort      \" GET cCity  && VOX(de)")] =
      "*  @ 5, 4 SAY \"Stadt    \" GET cCity  && VOX(de)";
}

TEST_F(ChangedSources, AGroupWhoseLinesChangedIsNotApplied) {
  WriteEdited(ChangeGermanLine);
  const RunResult r = CheckThenApply();
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err,
            "VOXapply: CUSTEDIT.PRG: group [25:3] (it.vox line 17) not applied: its VOX(de) line "
            "(it.vox line 20) differs from source line 26: changed since\n");
  // The German change stays; every other group is applied.
  EXPECT_EQ(Split(dir_.Read("CUSTEDIT.PRG")),
            Expected(WithoutGroup(vox_, GroupHeader(25, 3)), ChangeGermanLine));
}

void DeleteStreetGroup(Text& t) {
  const size_t at = Find(t, "   @ 4, 4 SAY \"Street   \" GET cStreet  && VOX(us)");
  t.erase(t.begin() + static_cast<std::ptrdiff_t>(at),
          t.begin() + static_cast<std::ptrdiff_t>(at + 3));
}

TEST_F(ChangedSources, AGroupDeletedFromTheSourceIsReported) {
  WriteEdited(DeleteStreetGroup);
  const RunResult r = CheckThenApply();
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("VOXapply: CUSTEDIT.PRG: group [22:3] (it.vox line 12) not applied: "),
            std::string::npos)
      << r.err;
  EXPECT_EQ(Split(dir_.Read("CUSTEDIT.PRG")),
            Expected(WithoutGroup(vox_, GroupHeader(22, 3)), DeleteStreetGroup));
}

// A source with its groups in the in-place layout (lines begin with blanks)
// or in the shifted one (code in column 1), extracted with and without /ADD,
// translated, applied twice: the second run changes nothing at all.
TEST_F(ChangedSources, TheSameFileAppliedTwiceChangesNothingTheSecondTime) {
  const std::string in_place = Example("CUSTEDIT.PRG");
  const std::string shifted =
      Lines({"PROCEDURE Hello", "? 'Hello'  && VOX(us)", "*? 'Hallo'  && VOX(de)", "x := 1",
             "? 'Bye'  && VOX(us)", "? \"plain\"", "RETURN"});
  for (const std::string& source : {in_place, shifted}) {
    for (const bool add : {false, true}) {
      SCOPED_TRACE(add ? "/ADD" : "plain");
      TempDir dir;
      dir.Write("S.PRG", source);
      std::vector<std::string> rep_args = {"S.PRG", "VOX(it)"};
      if (add) rep_args.push_back("/ADD");
      const RunResult rep = RunIn(VOXREP_PATH, rep_args, dir);
      ASSERT_EQ(rep.exit_code, 0) << rep.err;
      // The translator's work: the main lines in capitals.
      Text vox = Split(rep.out);
      for (std::string& line : vox)
        if (line.ends_with("  && VOX(it)") && !line.starts_with("*==>"))
          std::transform(line.begin(), line.end() - 12, line.begin(), ::toupper);
      dir.Write("it.vox", Lines(vox));

      const RunResult first = RunIn(VOXAPPLY_PATH, {"it.vox", "VOX(it)"}, dir);
      ASSERT_EQ(first.exit_code, 0) << first.err;
      EXPECT_EQ(first.err, "");
      ASSERT_NE(dir.Read("S.PRG"), source);
      const auto after_first = dir.Stamps();
      const RunResult second = RunIn(VOXAPPLY_PATH, {"it.vox", "VOX(it)"}, dir);
      EXPECT_EQ(second.exit_code, 0) << second.err;
      EXPECT_EQ(dir.Stamps(), after_first);
      EXPECT_EQ(dir.Read("S.bak"), source);
    }
  }
}

// A byte-order mark makes the file UTF-8: code page bytes after one are
// refused group by group, never written (the UTF-8 road is in encoding_test).
TEST_F(ChangedSources, CodePageBytesAfterAByteOrderMarkAreRefused) {
  dir_.Write("CUSTEDIT.PRG", Example("CUSTEDIT.PRG"));
  dir_.Write("it.vox", "\xEF\xBB\xBF" + vox_);
  const RunResult r = CheckThenApply();
  EXPECT_EQ(r.exit_code, 1);
  std::string expected;
  for (const char* group :
       {"15: bytes that are not UTF-8, group [22:3]", "18: bytes that are not UTF-8, group [25:3]",
        "26: bytes that are not UTF-8, group [28:3]", "31: bytes that are not UTF-8, group [31:3]",
        "35: bytes that are not UTF-8, group [34:2]", "40: bytes that are not UTF-8, group [45:3]"})
    expected += "VOXapply: it.vox: line " + std::string(group) + " for CUSTEDIT.PRG not applied\n";
  EXPECT_EQ(r.err, expected);
  const Text source = Split(dir_.Read("CUSTEDIT.PRG"));
  const auto holds = [&source](const std::string& line) {
    return std::find(source.begin(), source.end(), line) != source.end();
  };
  EXPECT_TRUE(holds("   @ 1, 2 SAY \"Nuovo cliente\"  && VOX(it)"));          // ASCII: applied
  EXPECT_TRUE(holds("   @ 4, 4 SAY \"Street   \" GET cStreet  && VOX(us)"));  // refused
  EXPECT_TRUE(
      holds("*  @ 4, 4 SAY \"Stra\xE1"
            "e   \" GET cStreet  && VOX(de)"));
}

TEST_F(ChangedSources, ASourceNamedAsTranslationFileChangesNothing) {
  dir_.Write("CUSTEDIT.PRG", Example("CUSTEDIT.PRG"));
  const auto before = dir_.Stamps();
  const RunResult r = RunIn(VOXAPPLY_PATH, {"CUSTEDIT.PRG", "VOX(it)"}, dir_);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "VOXapply: CUSTEDIT.PRG: no file header found: not a translation file\n");
  EXPECT_EQ(dir_.Stamps(), before);
}

// Faults in the translation file are reported; the groups around them that
// can be applied are.
TEST_F(ChangedSources, UnfitGroupsAndHeadersAreReported) {
  const std::string source = Lines({"? 'a'  && VOX(us)", "x", "? 'b'  && VOX(us)", "y",
                                    "? 'c'  && VOX(us)", "? 'd'  && VOX(us)"});
  const struct {
    const char* name;
    Text vox;
    std::string message;
    Text result;
  } cases[] = {
      {"BeyondTheEnd",
       {"*==> File [a.prg]", GroupHeader(1, 1), "? 'A'  && VOX(de)", "? 'a'  && VOX(us)",
        GroupHeader(12, 1), "? 'Z'  && VOX(de)", "? 'z'  && VOX(us)"},
       "VOXapply: a.prg: group [12:1] (t.vox line 5) not applied: its lines stand nowhere in "
       "the source\n",
       {" ? 'A'  && VOX(de)", "*? 'a'  && VOX(us)", "x", "? 'b'  && VOX(us)", "y",
        "? 'c'  && VOX(us)", "? 'd'  && VOX(us)"}},
      {"WrappedLine",
       {"*==> File [a.prg]", GroupHeader(3, 1), "? 'B'", "  && VOX(de)", "? 'b'  && VOX(us)",
        GroupHeader(5, 1), "? 'C'  && VOX(de)", "? 'c'  && VOX(us)"},
       "VOXapply: t.vox: line 3: a group line without a language tag, group [3:1] for a.prg not "
       "applied\n",
       {"? 'a'  && VOX(us)", "x", "? 'b'  && VOX(us)", "y", " ? 'C'  && VOX(de)",
        "*? 'c'  && VOX(us)", "? 'd'  && VOX(us)"}},
      {"TwoLinesOfOneLanguage",
       {"*==> File [a.prg]", GroupHeader(3, 1), "? 'B'  && VOX(de)", "? 'B2'  && VOX(de)",
        "? 'b'  && VOX(us)"},
       "VOXapply: t.vox: line 4: a second line of one language, group [3:1] for a.prg not "
       "applied\n",
       Split(source)},
      {"MistypedHeader",
       {"*==> File [a.prg]", GroupHeader(3, 1), "? 'B'  && VOX(de)", "? 'b'  && VOX(us)",
        "[]----[91:3]", "? 'x'  && VOX(de)", GroupHeader(5, 1), "? 'C'  && VOX(de)",
        "? 'c'  && VOX(us)"},
       "VOXapply: t.vox: line 7: group header [5:1] rejected, its first line is not after the "
       "group before it: the rest of the section for a.prg is not applied\n"
       "VOXapply: a.prg: group [91:3] (t.vox line 5) not applied: its lines stand nowhere in "
       "the source\n",
       {"? 'a'  && VOX(us)", "x", " ? 'B'  && VOX(de)", "*? 'b'  && VOX(us)", "y",
        "? 'c'  && VOX(us)", "? 'd'  && VOX(us)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("a.prg", source);
    dir.Write("t.vox", Lines(c.vox));
    const RunResult r = RunIn(VOXAPPLY_PATH, {"t.vox", "VOX(de)"}, dir);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(Split(dir.Read("a.prg")), c.result);
  }
}

// A source that the rewrite would damage is left as it is, with or without
// the groups found: bytes the line rule would eat, text after an annotation,
// a line too long to be read back.
TEST(ApplyRefuses, SourcesItWouldDamage) {
  const std::string group = GroupHeader(2, 1) + "\r\n? 'B'  && VOX(de)\r\n? 'b'  && VOX(us)\r\n";
  const struct {
    const char* name;
    std::string source;
    std::string vox_group;
    std::string message;
  } cases[] = {
      {"CrWithoutLf", "x\r\n? 'b'  && VOX(us)\r\ny\rz\r\n", group,
       "VOXapply: a.prg: line 3: CR not followed by LF (line ends must be CR LF or LF)\n"},
      {"TextAfterTheAnnotation", "x\r\n? 'b'  && VOX(us) checked\r\n", group,
       "VOXapply: a.prg: line 2: text in or after the language annotation would be lost\n"},
      // The source's line of 209 characters gets a "*" in front; a translated
      // line too long is the translation's slip (the team rules' table).
      {"LineTooLongToReadBack", "x\r\n? '" + std::string(193, 'b') + "'  && VOX(us)\r\n",
       GroupHeader(2, 1) + "\r\n? 'B'  && VOX(de)\r\n? '" + std::string(193, 'b') +
           "'  && VOX(us)\r\n",
       "VOXapply: a.prg: line 2: a line of its group would be 210 characters or more\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("a.prg", c.source);
    dir.Write("t.vox", "*==>  File  [a.prg]\r\n" + c.vox_group);
    const RunResult r = RunIn(VOXAPPLY_PATH, {"t.vox", "VOX(de)"}, dir);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(dir.Read("a.prg"), c.source);
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"a.prg", "t.vox"}));
  }
}

// Generated sources, edited at random without touching a group: applying the
// old translation file gives what applying a fresh extraction of the edited
// source gives, with the same translated main lines.
TEST(ChangedSourcesProperty, OldTranslationDoesWhatAFreshOneDoes) {
  std::mt19937 random(20261223);
  const auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    // Units: a plain line, or a group of one to three languages.
    std::vector<Text> units;
    const size_t n = 3 + pick(25);
    for (size_t u = 0; u < n; ++u) {
      if (pick(2) == 0) {
        units.push_back({"x := " + std::to_string(u)});
        continue;
      }
      const std::string id = "g" + std::to_string(u);
      const std::string lead = pick(2) == 0 ? "" : "   ";
      Text group = {lead + "? '" + id + " us'  && VOX(us)"};
      if (pick(2) == 0) group.push_back("*" + lead + "? '" + id + " de'  && VOX(de)");
      if (pick(3) == 0) group.push_back("*" + lead + "? '" + id + " fr'  && VOX(fr)");
      units.push_back(group);
    }
    const auto join = [](const std::vector<Text>& us) {
      Text all;
      for (const Text& u : us) all.insert(all.end(), u.begin(), u.end());
      return Lines(all);
    };
    // The translator writes the main lines in capitals.
    const auto translate = [](const std::string& vox) {
      Text lines = Split(vox);
      for (std::string& line : lines)
        if (line.ends_with("  && VOX(it)") && !line.starts_with("*==>"))
          std::transform(line.begin(), line.end() - 12, line.begin(), ::toupper);
      return Lines(lines);
    };

    TempDir dir;
    dir.Write("S.PRG", join(units));
    const RunResult old_rep = RunIn(VOXREP_PATH, {"S.PRG", "VOX(it)"}, dir);
    ASSERT_EQ(old_rep.exit_code, 0);
    const std::string old_vox = translate(old_rep.out);

    bool deleted_group = false;
    for (int e = 0, edits = 1 + static_cast<int>(pick(4)); e < edits; ++e) {
      switch (pick(4)) {
        case 0:
          units.insert(units.begin() + static_cast<std::ptrdiff_t>(pick(units.size() + 1)),
                       Text{"* new " + std::to_string(e)});
          break;
        case 1:  // a unit goes, a group with it
          if (units.size() > 1) {
            const size_t at = pick(units.size());
            deleted_group = deleted_group || units[at][0].find("&& VOX(") != std::string::npos;
            units.erase(units.begin() + static_cast<std::ptrdiff_t>(at));
          }
          break;
        default: {  // a run of units moves
          const size_t from = pick(units.size());
          const size_t len = 1 + pick(std::min<size_t>(5, units.size() - from));
          std::vector<Text> block(units.begin() + static_cast<std::ptrdiff_t>(from),
                                  units.begin() + static_cast<std::ptrdiff_t>(from + len));
          units.erase(units.begin() + static_cast<std::ptrdiff_t>(from),
                      units.begin() + static_cast<std::ptrdiff_t>(from + len));
          units.insert(units.begin() + static_cast<std::ptrdiff_t>(pick(units.size() + 1)),
                       block.begin(), block.end());
        }
      }
    }
    // Two groups that came to stand next to each other stay two groups:
    // each starts with an active line.
    const std::string edited = join(units);

    TempDir old_dir;
    old_dir.Write("S.PRG", edited);
    old_dir.Write("it.vox", old_vox);
    const RunResult old_apply = RunIn(VOXAPPLY_PATH, {"it.vox", "VOX(it)"}, old_dir);
    // A group that went is reported; nothing else is.
    EXPECT_EQ(old_apply.exit_code, deleted_group ? 1 : 0) << old_apply.err;

    TempDir fresh_dir;
    fresh_dir.Write("S.PRG", edited);
    const RunResult fresh_rep = RunIn(VOXREP_PATH, {"S.PRG", "VOX(it)"}, fresh_dir);
    ASSERT_EQ(fresh_rep.exit_code, 0);
    fresh_dir.Write("it.vox", translate(fresh_rep.out));
    const RunResult fresh_apply = RunIn(VOXAPPLY_PATH, {"it.vox", "VOX(it)"}, fresh_dir);
    EXPECT_EQ(fresh_apply.exit_code, 0) << fresh_apply.err;
    EXPECT_EQ(fresh_apply.err, "");

    EXPECT_EQ(old_dir.Read("S.PRG"), fresh_dir.Read("S.PRG")) << edited;
  }
}

}  // namespace
}  // namespace vox
