// VOXapply for a team: several translators at once, a developer editing the
// sources meanwhile, and the ordinary slips of a translator. Each rule of the
// matching applier is a row of the table below, run on real files; the
// parallel road on the bundled examples; and a property test over generated
// sources, several languages and random edits.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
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

using Text = std::vector<std::string>;

// A dry run first: it changes nothing and foretells the real run.
RunResult CheckThenApply(const TempDir& dir, std::vector<std::string> args) {
  // Taken before either run, so that the comparison after the dry run has an untouched state to
  // hold against.
  const auto before = dir.Stamps();
  // The copy takes /CHECK; args itself stays without it for the real run.
  std::vector<std::string> check = args;
  check.push_back("/CHECK");
  // The dry run has to come first. After the real run the source already holds the translation,
  // and a check would then foretell a second application instead of this one.
  const RunResult dry = RunIn(VOXAPPLY_PATH, check, dir);
  // This must stand between the two runs, since the real run is expected to write files.
  EXPECT_EQ(dir.Stamps(), before);
  const RunResult real = RunIn(VOXAPPLY_PATH, args, dir);
  // Compared whatever their value, so a refusal has to be foretold as well as a success. The
  // callers judge the code itself on the result returned.
  EXPECT_EQ(dry.exit_code, real.exit_code);
  // The whole error text has to agree, so a message may not be worded differently under /CHECK.
  EXPECT_EQ(dry.err, real.err);
  return real;
}

// The source of the rows: one group, us active, de commented.
const Text kSource = {"PROCEDURE P", "   ? 'Hello'  && VOX(us)", "*  ? 'Hallo'  && VOX(de)",
                      "RETURN"};

// What VOXrep extracts from kSource for es, its main line translated as `main`.
Text EsFile(const std::string& main) {
  return {"*==>  File  [S.PRG]  && VOX(es)", GroupHeader(2, 2),          main,
          "   ? 'Hello'  && VOX(us)",        "   ? 'Hallo'  && VOX(de)", GroupHeader(0, 0)};
}
// The usual good translation of the rows: same code and indentation as the us line of kSource, so
// it brings no note about differing code.
const std::string kHola = "   ? 'Hola'  && VOX(es)";
// What VOXrep extracts for es from a plain "   ? 'Hello'" at line 2, translated.
const Text kPlainEsFile = {"*==>  File  [S.PRG]  && VOX(es)", GroupHeader(2, 1), kHola,
                           GroupHeader(0, 0)};

// One case of the table: two files and a command line go in; the source, its backup, the exit code
// and the messages are checked.
struct Row {
  // The number before the colon is the rule the row belongs to; the name is shown when a check of
  // the row fails.
  const char* name;
  // This may differ from what the translation was extracted from. The group headers in vox still
  // state the old places, and that difference is what many rows test.
  Text source;  // S.PRG as the developer left it
  Text vox;     // es.vox as the translator sent it
  std::vector<std::string> args;
  // A refused group does not hold back the others, so a row can have both changed lines here and
  // exit code 1.
  Text expected;  // S.PRG afterwards; empty: unchanged, and no backup
  // 1 as soon as a group or the source is refused, even when other groups were applied. Notes
  // alone, such as a group found away from its place or differing code outside the strings, leave
  // it 0.
  int exit_code;
  // The complete error output, compared exactly, so an extra note fails the row. The length rows
  // sit on the limit: 193 letters in ? '...' make 197 characters, the annotation adds 12, and the
  // shift by one that makes room for the star gives 210, which is refused. With 192 letters the
  // line comes to 209 and is applied.
  std::string err;
};

// Each row writes its two files to a directory of its own and runs the applier on them, first as a
// check and then for real. To add a case, add a row; the loop below the table needs no change.
TEST(TeamRules, EachRuleOnRealFiles) {
  const std::vector<Row> rows = {
      {"1: a language added since stays",
       {"PROCEDURE P", "   ? 'Hello'  && VOX(us)", "*  ? 'Hallo'  && VOX(de)",
        "*  ? 'Ciao'  && VOX(it)", "RETURN"},
       EsFile(kHola),
       {"es.vox"},
       {"PROCEDURE P", "   ? 'Hello'  && VOX(us)", "*  ? 'Hola'  && VOX(es)",
        "*  ? 'Hallo'  && VOX(de)", "*  ? 'Ciao'  && VOX(it)", "RETURN"},
       0,
       ""},
      {"2: a language line deleted since",
       {"PROCEDURE P", "   ? 'Hello'  && VOX(us)", "RETURN"},
       EsFile(kHola),
       {"es.vox"},
       {},
       1,
       "VOXapply: S.PRG: group [2:2] (es.vox line 2) not applied: the source group at line 2 holds "
       "no VOX(de) line for its VOX(de) line (es.vox line 5): deleted since, or a tag that is "
       "neither the section's nor the source's\n"},
      {"2: a language line changed since",
       {"PROCEDURE P", "   ? 'Hello'  && VOX(us)", "*  ? 'Guten Tag'  && VOX(de)", "RETURN"},
       EsFile(kHola),
       {"es.vox"},
       {},
       1,
       "VOXapply: S.PRG: group [2:2] (es.vox line 2) not applied: its VOX(de) line (es.vox line 5) "
       "differs from source line 3: changed since\n"},
      {"2: a group moved and a language line deleted since: the reason is its own",
       {"PROCEDURE P", "   ? 'Bye'  && VOX(us)", "*  ? 'Tschuess'  && VOX(de)",
        "   ? 'Hello'  && VOX(us)", "RETURN"},
       {"*==>  File  [S.PRG]  && VOX(es)", GroupHeader(2, 2), kHola, "   ? 'Hello'  && VOX(us)",
        "   ? 'Hallo'  && VOX(de)", GroupHeader(4, 2), "   ? 'Adios'  && VOX(es)",
        "   ? 'Bye'  && VOX(us)", "   ? 'Tschuess'  && VOX(de)", GroupHeader(0, 0)},
       {"es.vox"},
       {"PROCEDURE P", "   ? 'Bye'  && VOX(us)", "*  ? 'Adios'  && VOX(es)",
        "*  ? 'Tschuess'  && VOX(de)", "   ? 'Hello'  && VOX(us)", "RETURN"},
       1,
       "VOXapply: S.PRG: group [2:2] (es.vox line 2) not applied: the source group at line 4 holds "
       "no VOX(de) line for its VOX(de) line (es.vox line 5): deleted since, or a tag that is "
       "neither the section's nor the source's\n"
       "VOXapply: S.PRG: 1 group was found away from its stated place, moved by -2 lines\n"},
      {"3: the group re-indented since keeps its indentation",
       {"PROCEDURE P", "IF lShow", "      ? 'Hello'  && VOX(us)", "*     ? 'Hallo'  && VOX(de)",
        "ENDIF", "RETURN"},
       EsFile(kHola),
       {"es.vox"},
       {"PROCEDURE P", "IF lShow", "      ? 'Hello'  && VOX(us)", "*     ? 'Hola'  && VOX(es)",
        "*     ? 'Hallo'  && VOX(de)", "ENDIF", "RETURN"},
       0,
       "VOXapply: S.PRG: 1 group was found away from its stated place, moved by +1 line\n"},
      {"4: identical groups, one deleted since: the other took its lines",
       {"PROCEDURE P", "   ? 'Hello'  && VOX(us)", "*  ? 'Hallo'  && VOX(de)", "RETURN"},
       {"*==>  File  [S.PRG]  && VOX(es)", GroupHeader(2, 2), kHola, "   ? 'Hello'  && VOX(us)",
        "   ? 'Hallo'  && VOX(de)", GroupHeader(5, 2), kHola, "   ? 'Hello'  && VOX(us)",
        "   ? 'Hallo'  && VOX(de)", GroupHeader(0, 0)},
       {"es.vox"},
       {"PROCEDURE P", "   ? 'Hello'  && VOX(us)", "*  ? 'Hola'  && VOX(es)",
        "*  ? 'Hallo'  && VOX(de)", "RETURN"},
       1,
       "VOXapply: S.PRG: group [5:2] (es.vox line 6) not applied: its lines stand only at places "
       "that other groups of the section took\n"},
      {"4: the groups keep their order: the first of two alike deleted",
       {"PROCEDURE P", "   ? 'Bye'  && VOX(us)", "   ? 'Hello'  && VOX(us)",
        "   ? 'Bye'  && VOX(us)", "RETURN"},
       {"*==>  File  [S.PRG]  && VOX(es)", GroupHeader(2, 1), "   ? 'Hola 1'  && VOX(es)",
        "   ? 'Hello'  && VOX(us)", GroupHeader(3, 1), "   ? 'Adios 1'  && VOX(es)",
        "   ? 'Bye'  && VOX(us)", GroupHeader(4, 1), "   ? 'Hola 2'  && VOX(es)",
        "   ? 'Hello'  && VOX(us)", GroupHeader(5, 1), "   ? 'Adios 2'  && VOX(es)",
        "   ? 'Bye'  && VOX(us)", GroupHeader(0, 0)},
       {"es.vox"},
       {"PROCEDURE P", "   ? 'Bye'  && VOX(us)", "*  ? 'Adios 1'  && VOX(es)",
        "   ? 'Hello'  && VOX(us)", "*  ? 'Hola 2'  && VOX(es)", "   ? 'Bye'  && VOX(us)",
        "*  ? 'Adios 2'  && VOX(es)", "RETURN"},
       1,
       "VOXapply: S.PRG: group [2:1] (es.vox line 2) not applied: its lines stand only at places "
       "that other groups of the section took\n"
       "VOXapply: S.PRG: 3 groups were found away from their stated places, moved by -1 line\n"},
      {"4: of three groups alike the middle one changed since: the others keep theirs",
       {"PROCEDURE P", "   ? 'Hello'  && VOX(us)", "*  ? 'Hallo'  && VOX(de)", "x := 1",
        "   ? 'Hello'  && VOX(us)", "*  ? 'Guten Tag'  && VOX(de)", "x := 2",
        "   ? 'Hello'  && VOX(us)", "*  ? 'Hallo'  && VOX(de)", "RETURN"},
       {"*==>  File  [S.PRG]  && VOX(es)", GroupHeader(2, 2), "   ? 'Hola 1'  && VOX(es)",
        "   ? 'Hello'  && VOX(us)", "   ? 'Hallo'  && VOX(de)", GroupHeader(5, 2),
        "   ? 'Hola 2'  && VOX(es)", "   ? 'Hello'  && VOX(us)", "   ? 'Hallo'  && VOX(de)",
        GroupHeader(8, 2), "   ? 'Hola 3'  && VOX(es)", "   ? 'Hello'  && VOX(us)",
        "   ? 'Hallo'  && VOX(de)", GroupHeader(0, 0)},
       {"es.vox"},
       {"PROCEDURE P", "   ? 'Hello'  && VOX(us)", "*  ? 'Hola 1'  && VOX(es)",
        "*  ? 'Hallo'  && VOX(de)", "x := 1", "   ? 'Hello'  && VOX(us)",
        "*  ? 'Guten Tag'  && VOX(de)", "x := 2", "   ? 'Hello'  && VOX(us)",
        "*  ? 'Hola 3'  && VOX(es)", "*  ? 'Hallo'  && VOX(de)", "RETURN"},
       1,
       "VOXapply: S.PRG: group [5:2] (es.vox line 6) not applied: its VOX(de) line (es.vox line 9) "
       "differs from source line 6: changed since\n"},
      {"4: a group alike added since keeps no translation; the others keep their places",
       {"PROCEDURE P", "   ? 'Hello'  && VOX(us)", "*  ? 'Hallo'  && VOX(de)", "y := 0",
        "   ? 'Hello'  && VOX(us)", "*  ? 'Hallo'  && VOX(de)", "x := 1",
        "   ? 'Hello'  && VOX(us)", "*  ? 'Hallo'  && VOX(de)", "RETURN"},
       {"*==>  File  [S.PRG]  && VOX(es)", GroupHeader(2, 2), "   ? 'Hola 1'  && VOX(es)",
        "   ? 'Hello'  && VOX(us)", "   ? 'Hallo'  && VOX(de)", GroupHeader(5, 2),
        "   ? 'Hola 2'  && VOX(es)", "   ? 'Hello'  && VOX(us)", "   ? 'Hallo'  && VOX(de)",
        GroupHeader(0, 0)},
       {"es.vox"},
       {"PROCEDURE P", "   ? 'Hello'  && VOX(us)", "*  ? 'Hola 1'  && VOX(es)",
        "*  ? 'Hallo'  && VOX(de)", "y := 0", "   ? 'Hello'  && VOX(us)",
        "*  ? 'Hola 2'  && VOX(es)", "*  ? 'Hallo'  && VOX(de)", "x := 1",
        "   ? 'Hello'  && VOX(us)", "*  ? 'Hallo'  && VOX(de)", "RETURN"},
       0,
       ""},
      {"5: an apostrophe inside an apostrophe string",
       kSource,
       EsFile("   ? 'l'hombre'  && VOX(es)"),
       {"es.vox"},
       {},
       1,
       "VOXapply: es.vox: line 3: a quote of the translated line has no pair, group [2:2] for "
       "S.PRG not applied\n"},
      {"5: an unterminated string",
       kSource,
       EsFile("   ? \"Hola  && VOX(es)"),
       {"es.vox"},
       {},
       1,
       "VOXapply: es.vox: line 3: a quote of the translated line has no pair, group [2:2] for "
       "S.PRG not applied\n"},
      {"5: a refused group that moved is not counted as found away",
       {"PROCEDURE P", "x := 1", "   ? 'Hello'  && VOX(us)", "*  ? 'Hallo'  && VOX(de)", "RETURN"},
       EsFile("   ? \"Hola  && VOX(es)"),
       {"es.vox"},
       {},
       1,
       "VOXapply: es.vox: line 3: a quote of the translated line has no pair, group [2:2] for "
       "S.PRG not applied\n"},
      {"5: a translated line too long to be read back refuses its group, not the source",
       {"? 'Hello'  && VOX(us)", "x := 1", "? 'Bye'  && VOX(us)"},
       {"*==>  File  [S.PRG]  && VOX(es)", GroupHeader(1, 1),
        "? '" + std::string(193, 'e') + "'  && VOX(es)", "? 'Hello'  && VOX(us)", GroupHeader(3, 1),
        "? 'Adios'  && VOX(es)", "? 'Bye'  && VOX(us)", GroupHeader(0, 0)},
       {"es.vox"},
       {"? 'Hello'  && VOX(us)", "x := 1", " ? 'Bye'  && VOX(us)", "*? 'Adios'  && VOX(es)"},
       1,
       "VOXapply: es.vox: line 3: the translated line would be written with 210 characters or "
       "more, group [1:1] for S.PRG not applied\n"},
      {"5: other code outside the strings is applied with a note",
       kSource,
       EsFile("   ?? 'Hola'  && VOX(es)"),
       {"es.vox"},
       {"PROCEDURE P", "   ? 'Hello'  && VOX(us)", "*  ?? 'Hola'  && VOX(es)",
        "*  ? 'Hallo'  && VOX(de)", "RETURN"},
       0,
       "VOXapply: es.vox: line 3: its code outside the strings differs from S.PRG line 2, "
       "applied\n"},
      {"5: a tag typo adds no language",
       kSource,
       EsFile("   ? 'Hola'  && VOX(sp)"),
       {"es.vox"},
       {},
       1,
       "VOXapply: es.vox: line 3: no line in VOX(es), the section's language (VOX(sp) is not it), "
       "group [2:2] for S.PRG not applied\n"},
      {"6: without a language parameter a de-active group stays de-active",
       {"PROCEDURE P", "   ? 'Hallo'  && VOX(de)", "*  ? 'Hello'  && VOX(us)", "RETURN"},
       {"*==>  File  [S.PRG]  && VOX(es)", GroupHeader(2, 2), kHola, "   ? 'Hallo'  && VOX(de)",
        "   ? 'Hello'  && VOX(us)", GroupHeader(0, 0)},
       {"es.vox"},
       {"PROCEDURE P", "   ? 'Hallo'  && VOX(de)", "*  ? 'Hola'  && VOX(es)",
        "*  ? 'Hello'  && VOX(us)", "RETURN"},
       0,
       ""},
      {"6: with one, that language is made active",
       {"PROCEDURE P", "   ? 'Hallo'  && VOX(de)", "*  ? 'Hello'  && VOX(us)", "RETURN"},
       {"*==>  File  [S.PRG]  && VOX(es)", GroupHeader(2, 2), kHola, "   ? 'Hallo'  && VOX(de)",
        "   ? 'Hello'  && VOX(us)", GroupHeader(0, 0)},
       {"es.vox", "VOX(es)"},
       {"PROCEDURE P", "   ? 'Hola'  && VOX(es)", "*  ? 'Hallo'  && VOX(de)",
        "*  ? 'Hello'  && VOX(us)", "RETURN"},
       0,
       ""},
      {"6: a plain string line stays as the us line beside the language made active",
       {"PROCEDURE P", "   ? 'Hello'", "RETURN"},
       kPlainEsFile,
       {"es.vox", "VOX(es)"},
       {"PROCEDURE P", "   ? 'Hola'  && VOX(es)", "*  ? 'Hello'  && VOX(us)", "RETURN"},
       0,
       ""},
      {"6: without a language parameter a plain string line stays, us active",
       {"PROCEDURE P", "   ? 'Hello'", "RETURN"},
       kPlainEsFile,
       {"es.vox"},
       {"PROCEDURE P", "   ? 'Hello'  && VOX(us)", "*  ? 'Hola'  && VOX(es)", "RETURN"},
       0,
       ""},
      {"6: a plain string line with a commented language after it keeps both",
       {"PROCEDURE P", "   ? 'Hello'", "*  ? 'Hallo'  && VOX(de)", "RETURN"},
       {"*==>  File  [S.PRG]  && VOX(es)", GroupHeader(2, 2), kHola, "   ? 'Hallo'  && VOX(de)",
        GroupHeader(0, 0)},
       {"es.vox"},
       {"PROCEDURE P", "   ? 'Hello'  && VOX(us)", "*  ? 'Hola'  && VOX(es)",
        "*  ? 'Hallo'  && VOX(de)", "RETURN"},
       0,
       ""},
      {"6: a second file finds the plain line's group with the first language in it",
       {"PROCEDURE P", "   ? 'Hello'  && VOX(us)", "*  ? 'Ciao'  && VOX(it)", "RETURN"},
       kPlainEsFile,
       {"es.vox"},
       {"PROCEDURE P", "   ? 'Hello'  && VOX(us)", "*  ? 'Hola'  && VOX(es)",
        "*  ? 'Ciao'  && VOX(it)", "RETURN"},
       0,
       ""},
      {"6: a us file replaces a plain string line",
       {"PROCEDURE P", "   ? 'Hello'", "RETURN"},
       {"*==>  File  [S.PRG]  && VOX(us)", GroupHeader(2, 1), "   ? 'Howdy'  && VOX(us)",
        GroupHeader(0, 0)},
       {"es.vox"},
       {"PROCEDURE P", "   ? 'Howdy'  && VOX(us)", "RETURN"},
       0,
       ""},
      {"6: a plain line too long once annotated refuses its group, not the source",
       {"? '" + std::string(193, 'x') + "'", "? 'Bye'"},
       {"*==>  File  [S.PRG]  && VOX(es)", GroupHeader(1, 1), "? 'Hola'  && VOX(es)",
        GroupHeader(2, 1), "? 'Adios'  && VOX(es)", GroupHeader(0, 0)},
       {"es.vox"},
       {"? '" + std::string(193, 'x') + "'", " ? 'Bye'  && VOX(us)", "*? 'Adios'  && VOX(es)"},
       1,
       "VOXapply: S.PRG: line 1: a line of its group would be 210 characters or more, group not "
       "applied\n"},
      {"6: a plain line annotated to 209 characters is applied",
       {"? '" + std::string(192, 'x') + "'"},
       {"*==>  File  [S.PRG]  && VOX(es)", GroupHeader(1, 1), "? 'Hola'  && VOX(es)",
        GroupHeader(0, 0)},
       {"es.vox"},
       {" ? '" + std::string(192, 'x') + "'  && VOX(us)", "*? 'Hola'  && VOX(es)"},
       0,
       ""},
      {"7: a note after the tag is the translation file's fault",
       kSource,
       EsFile("   ? 'Hola'  && VOX(es) checked"),
       {"es.vox"},
       {},
       1,
       "VOXapply: es.vox: line 3: text in or after the language annotation would be lost, group "
       "[2:2] for S.PRG not applied\n"},
      {"7: a group refused for a note after its tag stays refused when the section moved",
       {"PROCEDURE P", "x := 1", "   ? 'Hello'  && VOX(us)", "*  ? 'Hallo'  && VOX(de)",
        "   ? 'Bye'  && VOX(us)", "RETURN"},
       {"*==>  File  [S.PRG]  && VOX(es)", GroupHeader(2, 2), "   ? 'Hola'  && VOX(es) checked",
        "   ? 'Hello'  && VOX(us)", "   ? 'Hallo'  && VOX(de)", GroupHeader(4, 1),
        "   ? 'Adios'  && VOX(es)", "   ? 'Bye'  && VOX(us)", GroupHeader(0, 0)},
       {"es.vox"},
       {"PROCEDURE P", "x := 1", "   ? 'Hello'  && VOX(us)", "*  ? 'Hallo'  && VOX(de)",
        "   ? 'Bye'  && VOX(us)", "*  ? 'Adios'  && VOX(es)", "RETURN"},
       1,
       "VOXapply: es.vox: line 3: text in or after the language annotation would be lost, group "
       "[2:2] for S.PRG not applied\n"
       "VOXapply: S.PRG: 1 group was found away from its stated place, moved by +1 line\n"},
      {"7: a source line whose annotation hides text is the source's",
       {"PROCEDURE P", "   ? 'Hello'  && VOX(us) keep", "*  ? 'Hallo'  && VOX(de)", "RETURN"},
       EsFile(kHola),
       {"es.vox"},
       {},
       1,
       "VOXapply: S.PRG: line 2: text in or after the language annotation would be lost\n"},
      {"8: /FORCE keeps the line rule",
       {"PROCEDURE P", "   ? 'Hello'  && VOX(us)", "RETURN"},
       EsFile(kHola),
       {"es.vox", "VOX(es)", "/FORCE"},
       {"PROCEDURE P", "   ? 'Hola'  && VOX(es)", "*  ? 'Hello'  && VOX(us)",
        "*  ? 'Hallo'  && VOX(de)"},
       0,
       ""},
      {"8: /FORCE keeps the line rule on a plain string line",
       {"PROCEDURE P", "   ? 'Hello'", "RETURN"},
       kPlainEsFile,
       {"es.vox", "VOX(es)", "/FORCE"},
       {"PROCEDURE P", "   ? 'Hola'  && VOX(es)", "RETURN"},
       0,
       ""},
      {"8: /FORCE refuses a group line that would lose the text after its tag",
       kSource,
       EsFile("   ? 'Hola'  && VOX(es) note"),
       {"es.vox", "VOX(es)", "/FORCE"},
       {},
       1,
       "VOXapply: es.vox: line 3: text in or after the language annotation would be lost\n"},
      {"8: /FORCE refuses a group line too long to read back, named where it stands",
       kSource,
       // 209 characters, written shifted by one.
       EsFile("? '" + std::string(193, 'x') + "'  && VOX(es)"),
       {"es.vox", "VOX(es)", "/FORCE"},
       {},
       1,
       "VOXapply: es.vox: line 3: a line of its group would be 210 characters or more\n"},
  };
  // The rows share no files, so their order does not matter, and the checks below do not stop at a
  // failure: one run shows all the rows that fail.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new directory per row; a backup left by an earlier row would spoil the check that none was
    // made.
    TempDir dir;
    // Kept as the exact bytes written, to compare with the source or with its backup after the
    // run.
    const std::string source = Lines(row.source);
    dir.Write("S.PRG", source);
    dir.Write("es.vox", Lines(row.vox));
    const RunResult r = CheckThenApply(dir, row.args);
    // The error text is printed with a wrong code, as it usually names the group that was refused
    // or let through.
    EXPECT_EQ(r.exit_code, row.exit_code) << r.err;
    EXPECT_EQ(r.err, row.err);
    // An empty expected text stands for a run that writes nothing, not for an emptied source.
    if (row.expected.empty()) {
      EXPECT_EQ(dir.Read("S.PRG"), source);
      EXPECT_FALSE(dir.Exists("S.bak"));
    } else {
      EXPECT_EQ(dir.Read("S.PRG"), Lines(row.expected));
      // The backup holds the bytes from before the run, so the developer's version can be had back
      // whole.
      EXPECT_EQ(dir.Read("S.bak"), source);
    }
  }
}

// A group that moved and lost a language line is explained by the group it
// was made from, not by the other group that stands at its place now; in a
// source too long to be held at once, where the first such groups are looked
// for by reading the source again and the later ones in its index.
TEST(TeamRules, AMovedGroupThatLostALineIsExplainedByItselfInALongSource) {
  // Each pair gives one group to refuse, Hello, and one to apply at a new place, Bye. Several
  // pairs are needed to reach both ways of searching named above.
  constexpr int kPairs = 4;
  Text source = {"PROCEDURE P"};
  Text vox = {"*==>  File  [S.PRG]  && VOX(es)"};
  for (int i = 0; i < kPairs; ++i) {
    // The number goes into all the texts of a pair, so no group can be matched with the lines of
    // another pair.
    const std::string n = std::to_string(i);
    // Extracted as Hello (us, de) and Bye (us, de); now Bye, then Hello without de.
    source.insert(source.end(),
                  {"   ? 'Bye " + n + "'  && VOX(us)", "*  ? 'Tschuess " + n + "'  && VOX(de)",
                   "   ? 'Hello " + n + "'  && VOX(us)"});
    // The stated places are those of the old source, where a pair took four lines after PROCEDURE
    // P: Hello at 2 and Bye at 4 for the first pair, 6 and 8 for the second.
    const uint64_t first = 2 + 4 * static_cast<uint64_t>(i);
    // Adds eight lines for a pair, two groups of a header and three lines; the expected line
    // numbers below count on that.
    vox.insert(vox.end(),
               {GroupHeader(first, 2), "   ? 'Hola " + n + "'  && VOX(es)",
                "   ? 'Hello " + n + "'  && VOX(us)", "   ? 'Hallo " + n + "'  && VOX(de)",
                GroupHeader(first + 2, 2), "   ? 'Adios " + n + "'  && VOX(es)",
                "   ? 'Bye " + n + "'  && VOX(us)", "   ? 'Tschuess " + n + "'  && VOX(de)"});
  }
  // Lines without strings, there only for length. They stand after the groups, so they move none
  // of them.
  for (int i = 0; i < 5000; ++i) source.push_back("x := " + std::to_string(i));
  // The closing header comes once, after the last pair.
  vox.push_back(GroupHeader(0, 0));
  TempDir dir;
  dir.Write("S.PRG", Lines(source));
  dir.Write("es.vox", Lines(vox));
  const RunResult r = CheckThenApply(dir, {"es.vox"});
  // The Hello groups are refused, which decides the code although the Bye groups can be applied.
  EXPECT_EQ(r.exit_code, 1);
  for (int i = 0; i < kPairs; ++i) {
    // The same sum as above, the stated line that the message names in its brackets.
    const uint64_t first = 2 + 4 * static_cast<uint64_t>(i);
    // The group header's line in es.vox: one section header, then eight lines a pair. The second
    // pair has its header at 2 + 8 = 10 and its de line three further on, at 13. In the source a
    // pair now takes three lines with Hello last, so its Hello stands at 4 + 3 = 7.
    const uint64_t header = 2 + 8 * static_cast<uint64_t>(i);
    // Searched for rather than compared whole, because the output holds the other pairs' messages
    // as well.
    EXPECT_NE(r.err.find("group [" + std::to_string(first) + ":2] (es.vox line " +
                         std::to_string(header) + ") not applied: the source group at line " +
                         std::to_string(4 + 3 * i) + " holds no VOX(de) line for its VOX(de) " +
                         "line (es.vox line " + std::to_string(header + 3) + "): deleted since"),
              std::string::npos)
        << i << "\n"
        << r.err;
  }
  // This wording would show that a group was explained by its neighbour. Where Hello 0 once stood
  // there is now Bye 0 with a Tschuess line, and held against that the Hallo line would seem
  // changed rather than deleted.
  EXPECT_EQ(r.err.find("changed since"), std::string::npos) << r.err;
}

// A source where us was active everywhere gives the bytes of a run with
// VOX(us) named, which are today's.
TEST(TeamRules, WithoutALanguageParameterAnUsSourceGivesTheUsResult) {
  // Two directories, since the run rewrites its source and both runs must start from the same
  // bytes.
  TempDir named;
  TempDir unnamed;
  for (TempDir* dir : {&named, &unnamed}) {
    dir->Write("S.PRG", Lines(kSource));
    dir->Write("es.vox", Lines(EsFile(kHola)));
  }
  // Asserted, because two failed runs could leave both sources as they were, and the comparison
  // below would then pass without testing anything.
  ASSERT_EQ(RunIn(VOXAPPLY_PATH, {"es.vox", "VOX(us)"}, named).exit_code, 0);
  ASSERT_EQ(RunIn(VOXAPPLY_PATH, {"es.vox"}, unnamed).exit_code, 0);
  EXPECT_EQ(unnamed.Read("S.PRG"), named.Read("S.PRG"));
}

// The examples with their main lines translated: every text string of a
// translated line gets the language's code in front.
std::string Translated(const std::string& vox, const std::string& code) {
  // Has to match the annotation of the extracted lines to the blank, since the main lines are
  // known by this ending.
  const std::string tag = "  && VOX(" + code + ")";
  std::string out;
  size_t start = 0;
  while (start < vox.size()) {
    size_t end = vox.find("\r\n", start);
    // A last line without a line end is taken up to the end of the text; start then passes the
    // size and the loop ends.
    if (end == std::string::npos) end = vox.size();
    std::string line = vox.substr(start, end - start);
    // The section header carries the same annotation, as in *==>  File  [S.PRG]  && VOX(es), and
    // is left out by its start. Lines in other languages end in other tags and pass through
    // unchanged, which the applier needs to find the group.
    if (line.ends_with(tag) && !line.starts_with("*==>")) {
      std::string t;
      bool in_string = false;
      // Only the part before the tag is walked, and the tag is put back whole afterwards. For it,
      // a line ? 'Hello' becomes ? 'it Hello'.
      for (const char c : line.substr(0, line.size() - tag.size())) {
        t += c;
        if (c == '"' || c == '\'') {
          // Only an opening quote gets the code after it; a closing one just ends the string. The
          // quotes stay paired, without which the applier would refuse the group.
          if (!in_string) t += code + " ";
          in_string = !in_string;
        }
      }
      line = t + tag;
    }
    out += line + "\r\n";
    start = end + 2;
  }
  return out;
}

// The names serve twice: as files below the examples directory and, in brackets, as section names
// in the extracted text.
const char* const kExampleSources[] = {"CUSTEDIT.PRG", "MAIN.PRG", "REPORTS.PRG"};

// Both languages extracted from the same sources, applied one after the
// other in the given order.
std::map<std::string, std::string> ParallelRoad(const std::vector<std::string>& order,
                                                std::map<std::string, std::string>* files) {
  // The examples are copied here and changed here; the originals are read again later for
  // comparison.
  TempDir dir;
  for (const char* name : kExampleSources)
    dir.Write(name, ReadFile(std::string(VOX_SOURCE_DIR) + "/examples/" + name));
  // Both extractions end before the first application, so neither file knows the other's language.
  // Extracting es after applying it would test translators working in turn instead.
  for (const std::string code : {"it", "es"}) {
    // One run over all the sources, so each language gets a single file with a section for each
    // source.
    const RunResult rep = RunIn(VOXREP_PATH, {"*.PRG", "VOX(" + code + ")"}, dir);
    EXPECT_EQ(rep.exit_code, 0) << rep.err;
    (*files)[code] = Translated(rep.out, code);
    // The text is also handed back through files, where the test looks up the translated lines it
    // expects to find.
    dir.Write(code + ".vox", (*files)[code]);
  }
  for (const std::string& code : order) {
    // No language is named, so the active lines stay active and the new ones come in commented.
    const RunResult r = RunIn(VOXAPPLY_PATH, {code + ".vox"}, dir);
    EXPECT_EQ(r.exit_code, 0) << r.err;
  }
  std::map<std::string, std::string> result;
  for (const char* name : kExampleSources) result[name] = dir.Read(name);
  return result;
}

// The lines of a text, those of each run of commented lines sorted.
Text WithCommentedRunsSorted(const std::string& text) {
  // Two orders of application differ only in the order of the commented lines within a group, the
  // language applied last standing first. Sorting those runs makes the results comparable while
  // all other lines keep their places.
  Text lines;
  size_t start = 0;
  while (start < text.size()) {
    // The text must end with a line end: there is no branch for a last line without one, and the
    // next start is reckoned from the place found.
    const size_t end = text.find("\r\n", start);
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  for (size_t i = 0; i < lines.size();) {
    size_t j = i;
    // Both marks are needed: the star alone would take in ordinary comments, and the annotation
    // alone the active lines. An active line ends a run, so lines of two groups with an active
    // line between them do not mix.
    while (j < lines.size() && lines[j].starts_with("*") &&
           lines[j].find("&& VOX(") != std::string::npos)
      ++j;
    std::sort(lines.begin() + static_cast<std::ptrdiff_t>(i),
              lines.begin() + static_cast<std::ptrdiff_t>(j));
    // An empty run means the line is not a commented language line, so it is stepped over;
    // otherwise i jumps past the run. Without the single step the loop would stand still.
    i = j == i ? i + 1 : j;
  }
  return lines;
}

// The order must not matter beyond the order of commented lines, and three checks show it: both
// results agree, both hold each translated line, and both give back the source once the new lines
// are taken out.
TEST(ParallelRoad, ItAndEsAppliedInEitherOrderGiveEveryGroupBothLanguages) {
  // Filled by both calls. They extract from the same copies before applying, so the second call
  // puts in the same texts again.
  std::map<std::string, std::string> files;
  const auto it_first = ParallelRoad({"it", "es"}, &files);
  const auto es_first = ParallelRoad({"es", "it"}, &files);
  for (const char* name : kExampleSources) {
    SCOPED_TRACE(name);
    EXPECT_EQ(WithCommentedRunsSorted(it_first.at(name)),
              WithCommentedRunsSorted(es_first.at(name)));
    const std::string original = ReadFile(std::string(VOX_SOURCE_DIR) + "/examples/" + name);
    // Every translated line of both files stands in the source, commented.
    for (const std::string code : {"it", "es"}) {
      const std::string& vox = files[code];
      const size_t section = vox.find("[" + std::string(name) + "]");
      // Without the section the search below would start from no valid place, so the test stops
      // here.
      ASSERT_NE(section, std::string::npos);
      // The search starts at the bracket, behind the marker of this section's own header, and so
      // finds the next header. For the last section it gives npos, which the loop condition also
      // handles: a failed search for the tag is npos too, and is not less than end.
      const size_t end = vox.find("*==>", section);
      const std::string tag = "  && VOX(" + code + ")";
      size_t translated = 0;
      // The first hit is the tag of the section header itself, which is skipped below.
      for (size_t at = vox.find(tag, section); at < end; at = vox.find(tag, at + 1)) {
        const size_t line_end = vox.rfind("\r\n", at);
        // If the section is the first of the file, no line end stands before its header and the
        // line begins at 0.
        const size_t begin = line_end == std::string::npos ? 0 : line_end + 2;
        if (vox.compare(begin, 4, "*==>") == 0) continue;
        std::string line = vox.substr(begin, at - begin) + tag;
        // The line goes into the source commented, with the star in the place of its first blank,
        // so the columns after it agree.
        line[0] = '*';
        EXPECT_NE(it_first.at(name).find(line), std::string::npos) << line;
        EXPECT_NE(es_first.at(name).find(line), std::string::npos) << line;
        ++translated;
      }
      // Guards against a loop that found nothing and so checked nothing.
      EXPECT_GT(translated, 0u);
    }
    // Nothing else changed: without the new languages' lines, the source.
    for (const auto* result : {&it_first, &es_first}) {
      std::string kept;
      // Only the result is rid of it and es lines, the original is not, so the examples must have
      // no lines in these languages themselves.
      for (const std::string& line : WithCommentedRunsSorted(result->at(name)))
        if (line.find("&& VOX(it)") == std::string::npos &&
            line.find("&& VOX(es)") == std::string::npos)
          kept += line + "\r\n";
      // The original goes through the same sorting, or a run already out of order in the examples
      // would count as a difference.
      std::string expected;
      for (const std::string& line : WithCommentedRunsSorted(original)) expected += line + "\r\n";
      // Also fails if an existing line was re-indented, annotated or switched between active and
      // commented.
      EXPECT_EQ(kept, expected);
    }
  }
}

// A PO file as VOXrep writes it, every empty msgstr after a msgid filled
// with that text, the language's code in front.
std::string FilledPo(const std::string& po, const std::string& code) {
  std::string out;
  // The text of the latest msgid. It is empty for the header entry, whose msgstr must not be taken
  // for a missing translation.
  std::string id;
  size_t start = 0;
  while (start < po.size()) {
    // Lines end in a bare line feed here, unlike the translation files with their carriage
    // returns.
    size_t end = po.find('\n', start);
    if (end == std::string::npos) end = po.size();
    const std::string line = po.substr(start, end - start);
    start = end + 1;
    // Cuts off the seven characters up to and including the opening quote, and the closing one. A
    // line msgid "Hello" has 13 characters, so 5 are taken from place 7: Hello.
    if (line.starts_with("msgid \"")) id = line.substr(7, line.size() - 8);
    // Escapes in the text are carried over as they stand, since it goes from one quoted string
    // into another. A msgstr that already has text is kept.
    out += line == "msgstr \"\"" && !id.empty() ? "msgstr \"" + code + " " + id + "\"" : line;
    out += "\n";
  }
  return out;
}

// A source that names no language on its string lines, the first thing a
// team translates: both files extracted from it, by translation file or by
// PO file, applied in either order, give each string line both languages
// and keep its text as the us line.
TEST(ParallelRoad, APlainSourceGetsBothLanguagesInEitherOrder) {
  // Two plain string lines, one group that already has us and de, and a code line without a
  // string, which must come out untouched.
  const Text source = {"PROCEDURE P",
                       "   ? 'Hello'",
                       "   x := 1",
                       "   @ 1, 2 SAY 'Name' GET cName",
                       "   ? 'Bye'  && VOX(us)",
                       "*  ? 'Tschuess'  && VOX(de)",
                       "RETURN"};
  // Applied it, then es: the file applied last stands first among the commented lines.
  const Text it_then_es = {"PROCEDURE P",
                           "   ? 'Hello'  && VOX(us)",
                           "*  ? 'es Hello'  && VOX(es)",
                           "*  ? 'it Hello'  && VOX(it)",
                           "   x := 1",
                           "   @ 1, 2 SAY 'Name' GET cName  && VOX(us)",
                           "*  @ 1, 2 SAY 'es Name' GET cName  && VOX(es)",
                           "*  @ 1, 2 SAY 'it Name' GET cName  && VOX(it)",
                           "   ? 'Bye'  && VOX(us)",
                           "*  ? 'es Bye'  && VOX(es)",
                           "*  ? 'it Bye'  && VOX(it)",
                           "*  ? 'Tschuess'  && VOX(de)",
                           "RETURN"};
  // The expected source is the same for both kinds of file, so the road by PO file may not differ
  // in its result.
  for (const bool po : {false, true}) {
    SCOPED_TRACE(po ? "PO files" : "translation files");
    std::map<std::string, std::string> results;
    for (const std::vector<std::string>& order :
         {std::vector<std::string>{"it", "es"}, std::vector<std::string>{"es", "it"}}) {
      SCOPED_TRACE(order.front() + " first");
      // Each kind and order starts again from the plain source.
      TempDir dir;
      dir.Write("S.PRG", Lines(source));
      const std::string ext = po ? ".po" : ".vox";
      // Both files are extracted while the source is still plain. The one applied second therefore
      // meets lines that have since gained a us annotation and another language.
      for (const std::string& code : order) {
        std::vector<std::string> args = {"S.PRG", "VOX(" + code + ")"};
        // Only the extraction is told the kind of file; the applier below gets nothing but the
        // file name.
        if (po) args.push_back("/PO");
        const RunResult rep = RunIn(VOXREP_PATH, args, dir);
        ASSERT_EQ(rep.exit_code, 0) << rep.err;
        dir.Write(code + ext, po ? FilledPo(rep.out, code) : Translated(rep.out, code));
      }
      for (const std::string& code : order) {
        const RunResult r = CheckThenApply(dir, {code + ext});
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.err, "");
      }
      // Kept under the language applied first.
      results[order.front()] = dir.Read("S.PRG");
    }
    // This order is compared exactly, including which language stands first; the other one only
    // has to agree with it once the runs are sorted.
    EXPECT_EQ(results["it"], Lines(it_then_es));
    EXPECT_EQ(WithCommentedRunsSorted(results["es"]), WithCommentedRunsSorted(results["it"]));
  }
}

// Generated sources, each group a us line and maybe a de line; k languages
// extracted; some groups edited (their de line changed or deleted, or the
// group deleted), plain lines inserted; the files applied in a random order.
TEST(TeamProperty, IntactGroupsGetEveryLanguageEditedOnesAreReported) {
  // A fixed seed, so a failing round comes back when the test is run again with the same library.
  std::mt19937 random(20261226);
  // Gives 0 to n - 1; n must not be 0.
  const auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
  const std::vector<std::string> all_codes = {"it", "es", "fr", "nl"};
  for (int round = 0; round < 25; ++round) {
    SCOPED_TRACE(round);
    // The texts are kept without annotation and with a leading blank, and source_text adds the tag
    // and the star.
    struct Group {
      std::string us;
      std::string de;  // empty: none
      enum Edit { kIntact, kDeChanged, kDeDeleted, kDeleted } edit = kIntact;
    };
    // 5 to 24 groups.
    std::vector<Group> groups(5 + pick(20));
    for (size_t g = 0; g < groups.size(); ++g) {
      // The number makes each group's text unique, so a group has just one place where it fits. It
      // is also read back from the line when the expected source is built.
      groups[g].us = "   ? 'g" + std::to_string(g) + " us'";
      if (pick(2) == 0) groups[g].de = "   ? 'g" + std::to_string(g) + " de'";
    }
    // Writes the source before or after the edits from the same groups. It holds them by
    // reference, so edits set later are seen. The edited form draws random numbers and would come
    // out different on a second call, which is why its result is kept below.
    const auto source_text = [&](bool edited) {
      Text lines = {"PROCEDURE P"};
      for (size_t g = 0; g < groups.size(); ++g) {
        const Group& group = groups[g];
        // Stands between any two groups and stays when its group is deleted, so neighbours do not
        // run together.
        lines.push_back("x := " + std::to_string(g));
        // The inserted lines push the later groups away from their stated places. The test of
        // edited comes first, so the unedited text draws no numbers.
        if (edited && pick(4) == 0) lines.push_back("y := " + std::to_string(g));
        if (edited && group.edit == Group::kDeleted) continue;
        lines.push_back(group.us + "  && VOX(us)");
        if (group.de.empty() || (edited && group.edit == Group::kDeDeleted)) continue;
        std::string de = "*" + group.de.substr(1);
        // Put in before the closing quote: 'g3 de' becomes 'g3 de!', a changed text whose quotes
        // still pair.
        if (edited && group.edit == Group::kDeChanged) de.insert(de.size() - 1, "!");
        lines.push_back(de + "  && VOX(de)");
      }
      lines.push_back("RETURN");
      return lines;
    };
    TempDir dir;
    dir.Write("S.PRG", Lines(source_text(false)));
    std::vector<std::string> codes(all_codes.begin(),
                                   all_codes.begin() + 2 + static_cast<std::ptrdiff_t>(pick(3)));
    std::map<std::string, std::string> files;
    // All languages are extracted from the unedited source, as translators working at the same
    // time would have it.
    for (const std::string& code : codes) {
      const RunResult rep = RunIn(VOXREP_PATH, {"S.PRG", "VOX(" + code + ")"}, dir);
      ASSERT_EQ(rep.exit_code, 0) << rep.err;
      std::string vox = rep.out;
      // The translation: " us'" of each main line becomes the language's.
      const std::string from = " us'  && VOX(" + code + ")";
      // In the it file 'g3 us'  && VOX(it) becomes 'g3 it'  && VOX(it). Three characters replace
      // three, so the places behind stay right. The us lines carry VOX(us) and are not met, which
      // matters because the applier looks for them unchanged.
      for (size_t at = vox.find(from); at != std::string::npos; at = vox.find(from, at + 1))
        vox.replace(at, 3, " " + code);
      files[code] = vox;
    }
    // The developer's edits, which no translation saw.
    for (Group& group : groups) {
      // One draw for each group. Two of the edits need a de line, so a group without one stays
      // intact on 1 and 2 as well as on 3 to 5.
      const size_t p = pick(6);
      if (p == 0) group.edit = Group::kDeleted;
      if (p == 1 && !group.de.empty()) group.edit = Group::kDeChanged;
      if (p == 2 && !group.de.empty()) group.edit = Group::kDeDeleted;
    }
    // Called once and kept, since both the file and the expected source must come from the same
    // text.
    const Text edited = source_text(true);
    dir.Write("S.PRG", Lines(edited));
    // The files are looked up by language, so only the order of application changes here.
    std::shuffle(codes.begin(), codes.end(), random);
    std::map<std::string, std::string> errors;
    // The files are applied to the same source one after the other, so each later one must find
    // its groups among lines the earlier ones added.
    for (const std::string& code : codes) {
      dir.Write(code + ".vox", files[code]);
      const RunResult r = RunIn(VOXAPPLY_PATH, {code + ".vox"}, dir);
      errors[code] = r.err;
      // The same for each file: a group refused by one is left as it was, and the next file must
      // refuse it too.
      const bool any_edited = std::any_of(groups.begin(), groups.end(),
                                          [](const Group& g) { return g.edit != Group::kIntact; });
      EXPECT_EQ(r.exit_code, any_edited ? 1 : 0) << r.err;
    }
    // The expected source: each intact group gains every language, the one
    // applied last first among its commented lines.
    Text expected;
    for (const std::string& line : edited) {
      expected.push_back(line);
      // Picks the us line of a group, after which the new lines go. A de line has been copied
      // already and needs nothing more.
      if (!line.ends_with("us'  && VOX(us)")) continue;
      // The conversion stops at the blank after the digits: from 'g12 us' it reads 12.
      const size_t g = std::stoul(line.substr(line.find("'g") + 2));
      if (groups[g].edit != Group::kIntact) continue;
      // Backwards, because each file puts its line directly below the active one. After it and
      // then es, the es line comes first, and an existing de line follows last.
      for (auto code = codes.rbegin(); code != codes.rend(); ++code)
        expected.push_back("*  ? 'g" + std::to_string(g) + " " + *code + "'  && VOX(" + *code +
                           ")");
    }
    // The whole source is compared, so edited groups must stand exactly as the developer left
    // them.
    EXPECT_EQ(dir.Read("S.PRG"), Lines(expected));
    // Every edited group is reported by every file, an intact one by none.
    for (const std::string& code : codes) {
      // Counted by the words of a refusal. Notes about moved groups do not hold them, so the
      // inserted lines do not disturb the count.
      size_t reported = 0;
      for (size_t at = errors[code].find("not applied"); at != std::string::npos;
           at = errors[code].find("not applied", at + 1))
        ++reported;
      const size_t edited_groups = static_cast<size_t>(std::count_if(
          groups.begin(), groups.end(), [](const Group& g) { return g.edit != Group::kIntact; }));
      // With equal counts a refusal can be neither missing nor given twice. That the right groups
      // were refused follows from the source compared above.
      EXPECT_EQ(reported, edited_groups) << errors[code];
    }
  }
}

}  // namespace
}  // namespace vox
