// VOXapply with a PO file: recognised by its content, applied by content,
// group by group, with gettext's own tools on the road where they are
// installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "gettext_tools.h"
#include "lines.h"
#include "run_process.h"
#include "temp_dir.h"

namespace vox {
namespace {

using test::Lines;
using test::ReadFile;
using test::RunIn;
using test::RunOptions;
using test::RunProcess;
using test::RunResult;
using test::StdoutKind;
using test::TempDir;

// Sorted by name only for reading; what matters is that each name exists under examples/ and
// matches "*.PRG" or "*.CH". The loops over this list compare the two roads file by file, so an
// example added here must hold at least one string that gets a translation.
const std::vector<std::string> kExampleSources = {"CUSTEDIT.PRG", "MAIN.PRG", "MESSAGES.CH",
                                                  "REPORTS.PRG"};

// Copies the examples out of the source tree, so that the programs rewrite and back up the copies
// and the originals stay as they are for the next test.
void PlantExamples(const TempDir& dir) {
  for (const std::string& name : kExampleSources)
    dir.Write(name, ReadFile(std::string(VOX_SOURCE_DIR) + "/examples/" + name));
}

// Callers use the result's out as the text of a translation or PO file and write it back into a
// directory, so they assert exit code 0 first: a failed extraction would otherwise show up later
// as a puzzling difference in a source.
RunResult Rep(const TempDir& dir, const std::vector<std::string>& args) {
  return RunIn(VOXREP_PATH, args, dir, StdoutKind::kFile);
}
RunResult Apply(const TempDir& dir, const std::vector<std::string>& args) {
  return RunIn(VOXAPPLY_PATH, args, dir);
}

using Translate = std::function<std::string(std::string_view)>;

// Every string's text, not empty, replaced by `translate` of it.
std::string TranslateStrings(std::string_view code, const Translate& translate) {
  // Copies the code through and changes only what lies between quotes. For "? 'B' + \"C\"" it
  // copies "? '", translates B, adds the closing quote, then goes on from " + ".
  std::string out;
  size_t at = 0;
  for (;;) {
    const size_t open = code.find_first_of("\"'", at);
    if (open == std::string_view::npos) break;
    // A string ends at the quote character that opened it, so the other one is plain text inside:
    // \"L'uomo\" is one string, not the start of a second.
    const size_t close = code.find(code[open], open + 1);
    // A quote that is never closed ends the search; the rest of the line, from the last closed
    // string on, is then copied unchanged after the loop.
    if (close == std::string_view::npos) break;
    const std::string_view text = code.substr(open + 1, close - open - 1);
    out.append(code.substr(at, open + 1 - at));
    out.append(text.empty() ? std::string() : translate(text));
    out.push_back(code[close]);
    at = close + 1;
  }
  out.append(code.substr(at));
  return out;
}

// The translation file with every VOX(it) group line translated.
std::string FillVox(std::string_view vox, const Translate& translate) {
  // The tag is cut off before the strings are translated and put back afterwards, so the
  // annotation comes out byte for byte as it went in.
  const std::string_view tag = "  && VOX(it)";
  std::string out;
  size_t at = 0;
  while (at < vox.size()) {
    size_t end = vox.find("\r\n", at);
    if (end == std::string_view::npos) end = vox.size();
    std::string_view line = vox.substr(at, end - at);
    // Steps over the CR and LF. After a last line without them this lands beyond the end, which
    // just stops the loop; that line still gets a CR LF in the output.
    at = end + 2;
    // A section header such as "*==>  File  [A.PRG]  && VOX(it)" ends with the same tag, so it is
    // ruled out by its start: a file name must reach VOXapply unaltered, even one with quotes in
    // it.
    if (line.ends_with(tag) && !line.starts_with("*==>")) {
      out += TranslateStrings(line.substr(0, line.size() - tag.size()), translate);
      out += tag;
    } else {
      out += line;
    }
    out += "\r\n";
  }
  return out;
}

// The PO file as VOXrep writes it, every msgstr after a one-line msgid
// filled with `translate` of that msgid (as it stands, escaped).
std::string FillPo(std::string_view po, const Translate& translate) {
  std::string out;
  // Holds the latest one-line msgid until its msgstr comes by, which works because a PO entry has
  // its msgid first.
  std::string id;
  size_t at = 0;
  while (at < po.size()) {
    size_t end = po.find('\n', at);
    if (end == std::string_view::npos) end = po.size();
    const std::string_view line = po.substr(at, end - at);
    at = end + 1;
    // Drops the 7 characters of the keyword with its opening quote, and the closing quote: msgid
    // \"Hello\" has 13 characters, so 13 - 8 = 5 are taken from position 7.
    if (line.starts_with("msgid \"")) id = line.substr(7, line.size() - 8);
    // The header entry has an empty msgid, so its msgstr stays as it is and the fields below it,
    // the language among them, survive. A msgid spread over several lines also starts with an
    // empty string and is left untranslated.
    if (line == "msgstr \"\"" && !id.empty()) {
      out += "msgstr \"" + translate(id) + "\"\n";
    } else {
      out += std::string(line) + "\n";
    }
  }
  return out;
}

// A plain ASCII prefix gives the same result on escaped UTF-8 PO text and on the raw strings of a
// translation file, which lets the two roads be compared byte for byte. It also leaves a mark that
// the tests can search for.
std::string Italian(std::string_view text) { return "IT " + std::string(text); }

// The road of the examples in PO gives the sources that the translation
// file's road gives for the same texts, applied, switched and listed.
TEST(PoApply, TheExamplesRoadGivesWhatTheTranslationFilesGives) {
  // Two directories with the same sources, one for each road. Every step is done in both, and the
  // sources are compared after applying and again after switching.
  TempDir by_po;
  TempDir by_vox;
  PlantExamples(by_po);
  PlantExamples(by_vox);
  const RunResult po = Rep(by_po, {"*.PRG", "*.CH", "VOX(it)", "/PO"});
  ASSERT_EQ(po.exit_code, 0) << po.err;
  by_po.Write("it.po", FillPo(po.out, Italian));
  // Without msgfmt only this check is dropped; the rest of the test needs no gettext tool.
  if (const std::string msgfmt = test::GettextTool("msgfmt"); !msgfmt.empty()) {
    // Every entry is translated, as gettext counts.
    const RunResult stats =
        RunIn(msgfmt, {"--check", "--statistics", "-o", "/dev/null", "it.po"}, by_po);
    EXPECT_EQ(stats.exit_code, 0) << stats.err;
    // msgfmt adds counts of fuzzy and untranslated messages after this phrase when there are some,
    // so a line that ends here has neither. This also shows that FillPo missed no entry, for
    // instance one with a msgid of several lines.
    EXPECT_TRUE(stats.err.ends_with(" translated messages.\n")) << stats.err;
  }
  const RunResult vox = Rep(by_vox, {"*.PRG", "*.CH", "VOX(it)"});
  ASSERT_EQ(vox.exit_code, 0) << vox.err;
  by_vox.Write("it.vox", FillVox(vox.out, Italian));

  const RunResult applied_po = Apply(by_po, {"it.po"});
  EXPECT_EQ(applied_po.exit_code, 0) << applied_po.err;
  EXPECT_EQ(applied_po.err, "");
  const RunResult applied_vox = Apply(by_vox, {"it.vox"});
  EXPECT_EQ(applied_vox.exit_code, 0) << applied_vox.err;
  for (const std::string& name : kExampleSources) {
    EXPECT_EQ(by_po.Read(name), by_vox.Read(name)) << name;
    // Equality alone would also hold if both roads had left the sources untouched, so each file
    // must show a translation too.
    EXPECT_NE(by_po.Read(name).find("IT "), std::string::npos) << name;
  }

  for (TempDir* dir : {&by_po, &by_vox}) {
    const RunResult swapped = RunIn(VOXSWAP_PATH, {"*.PRG", "*.CH", "VOX(it)"}, *dir);
    EXPECT_EQ(swapped.exit_code, 0) << swapped.err;
  }
  for (const std::string& name : kExampleSources)
    EXPECT_EQ(by_po.Read(name), by_vox.Read(name)) << name << " switched";
  const RunResult listed_po =
      RunIn(VOXCLEAN_PATH, {"*.PRG", "*.CH", "VOX(it)"}, by_po, StdoutKind::kFile);
  const RunResult listed_vox =
      RunIn(VOXCLEAN_PATH, {"*.PRG", "*.CH", "VOX(it)"}, by_vox, StdoutKind::kFile);
  EXPECT_EQ(listed_po.out, listed_vox.out);
  // Keeps the comparison above from passing on two empty listings.
  EXPECT_NE(listed_po.out.find("IT Goodbye."), std::string::npos);

  // Applied again, the file changes nothing.
  const auto stamps = by_po.Stamps();
  // VOXswap has already made Italian the active language, and the parameter asks for the same, so
  // neither the texts nor the order of the lines has a reason to change. The stamps are taken
  // after the switch and would show a rewrite even with equal content.
  const RunResult again = Apply(by_po, {"it.po", "VOX(it)"});
  EXPECT_EQ(again.exit_code, 0) << again.err;
  EXPECT_EQ(by_po.Stamps(), stamps);
}

const std::string kHeader = Lines({"msgid \"\"", "msgstr \"\"", "\"Language: it\\n\"",
                                   "\"Content-Type: text/plain; charset=UTF-8\\n\"", ""},
                                  "\n");

// One entry of A.PRG.
std::string Entry(std::string_view id, std::string_view translation, bool fuzzy = false) {
  return std::string(fuzzy ? "#, fuzzy\n" : "") + "msgctxt \"A.PRG\"\nmsgid \"" + std::string(id) +
         "\"\nmsgstr \"" + std::string(translation) + "\"\n\n";
}

// One run of VOXapply on a single source: what lies in the directory, how the program is called,
// and everything that must come of it. Where result equals source, the test also demands that no
// file is touched.
struct RuleCase {
  // Becomes the last part of the test's name, so it must be unique in the table and consist of
  // letters, digits and underscores, as GoogleTest requires.
  const char* name;
  std::string source;  // A.PRG
  // UTF-8 text, while source and result hold bytes of the source's code page. With code page 437,
  // \\xC3\\xAC here becomes \\x8D in the result; with /CP=1252 the euro sign becomes \\x80.
  std::string po;      // it.po
  // The PO file comes first. /CHECK must be the second argument, since that is the only place
  // where the test looks for it.
  std::vector<std::string> args;
  // Groups left because they are untranslated or fuzzy still give 0. A refused group, or a PO
  // entry left out, gives 1 even though the other groups of the file are applied.
  int exit_code;
  // The whole of the error output, compared exactly. A group counts as untranslated as soon as one
  // of its strings is: 'd' + 'e' with an entry for d alone is left, and with the empty translation
  // of b that makes the 2 in the expected count.
  std::string err;
  std::string result;  // A.PRG afterwards
};

// The length cases sit on both sides of the limit. \"* ? '\" is 5 characters and the closing quote
// with \"  && VOX(it)\" is 13, so 191 letters make a line of 209, which is applied, and 192 make
// 210, which is refused. A change to the tag or to the spacing of inserted lines moves these
// numbers. The limit holds for lines already in a source as well: \"* \" and 208 letters are 210,
// and then nothing of that source is applied.
const RuleCase kRules[] = {
    {"ARepeatedTextTranslatedOnceLandsInEveryGroup",
     Lines({"  ? 'Yes'  && VOX(us)", "x = 1", "  ?? 'Yes'  && VOX(us)"}),
     kHeader + Entry("Yes", "S\xC3\xAC"),
     {"it.po"},
     0,
     "",
     Lines({"  ? 'Yes'  && VOX(us)", "* ? 'S\x8D'  && VOX(it)", "x = 1", "  ?? 'Yes'  && VOX(us)",
            "* ?? 'S\x8D'  && VOX(it)"})},
    {"TwoStringsOfALineBothTranslated",
     Lines({"  @ 1, 2 SAY \"Name\" GET c PICTURE \"@!\"  && VOX(us)"}),
     kHeader + Entry("Name", "Nome") + Entry("@!", "@!"),
     {"it.po"},
     0,
     "",
     Lines({"  @ 1, 2 SAY \"Name\" GET c PICTURE \"@!\"  && VOX(us)",
            "* @ 1, 2 SAY \"Nome\" GET c PICTURE \"@!\"  && VOX(it)"})},
    {"UntranslatedAndFuzzyGroupsStayAndAreCounted",
     Lines({"  ? 'a'  && VOX(us)", "  ? 'b'  && VOX(us)", "  ? 'c'  && VOX(us)",
            "  ? 'd' + 'e'  && VOX(us)"}),
     kHeader + Entry("a", "A") + Entry("b", "") + Entry("c", "C", true) + Entry("d", "D"),
     {"it.po"},
     0,
     "VOXapply: A.PRG: 3 groups left: 2 untranslated, 1 fuzzy\n",
     Lines({"  ? 'a'  && VOX(us)", "* ? 'A'  && VOX(it)", "  ? 'b'  && VOX(us)",
            "  ? 'c'  && VOX(us)", "  ? 'd' + 'e'  && VOX(us)"})},
    {"TheOtherQuoteForATranslationThatHoldsOne",
     Lines({"  ? 'Man'  && VOX(us)", "  ? \"Say\"  && VOX(us)"}),
     kHeader + Entry("Man", "L'uomo") + Entry("Say", "Di' \\\"s\\xC3\\xAC\\\""),
     {"it.po"},
     1,
     "VOXapply: A.PRG: line 2: the translation (it.po line 10) holds both quote characters, "
     "group not applied\n",
     Lines({"  ? 'Man'  && VOX(us)", "* ? \"L'uomo\"  && VOX(it)", "  ? \"Say\"  && VOX(us)"})},
    {"ALineOfTheTargetLanguageIsReplacedWhereItStands",
     Lines({"  ? 'Hello'  && VOX(us)", "*  ? 'Salve'  && VOX(it)", "*  ? 'Hallo'  && VOX(de)"}),
     kHeader + Entry("Hello", "Ciao"),
     {"it.po"},
     0,
     "",
     Lines({"  ? 'Hello'  && VOX(us)", "* ? 'Ciao'  && VOX(it)", "*  ? 'Hallo'  && VOX(de)"})},
    {"WithoutALanguageParameterEachGroupKeepsItsActiveLanguage",
     Lines({"  ? 'Hallo'  && VOX(de)", "*  ? 'Hello'  && VOX(us)"}),
     kHeader + Entry("Hello", "Ciao"),
     {"it.po"},
     0,
     "",
     Lines({"  ? 'Hallo'  && VOX(de)", "*  ? 'Ciao'  && VOX(it)", "*  ? 'Hello'  && VOX(us)"})},
    {"ALanguageParameterMakesItsLanguageActive",
     Lines({"  ? 'Hello'  && VOX(us)", "*  ? 'Hallo'  && VOX(de)"}),
     kHeader + Entry("Hello", "Ciao"),
     {"it.po", "VOX(it)"},
     0,
     "",
     Lines({"  ? 'Ciao'  && VOX(it)", "* ? 'Hello'  && VOX(us)", "*  ? 'Hallo'  && VOX(de)"})},
    {"ADevelopersEditsStay",
     // Extracted when the group was not indented and had a German line.
     Lines({"IF x", "      ? 'Hello'  && VOX(us)", "ENDIF"}),
     kHeader + Entry("Hello", "Ciao"),
     {"it.po"},
     0,
     "",
     Lines({"IF x", "      ? 'Hello'  && VOX(us)", "*     ? 'Ciao'  && VOX(it)", "ENDIF"})},
    {"AnUntaggedStringLineGetsTheMainLanguagesTag",
     Lines({"? 'plain'"}),
     kHeader + Entry("plain", "piano"),
     {"it.po"},
     0,
     "",
     Lines({" ? 'plain'  && VOX(us)", "*? 'piano'  && VOX(it)"})},
    {"AnUntaggedStringLineStaysBesideTheLanguageMadeActive",
     Lines({"? 'plain'"}),
     kHeader + Entry("plain", "piano"),
     {"it.po", "VOX(it)"},
     0,
     "",
     Lines({" ? 'piano'  && VOX(it)", "*? 'plain'  && VOX(us)"})},
    {"AFileForTheMainLanguageReplacesAnUntaggedLine",
     Lines({"? 'plain'"}),
     Lines({"msgid \"\"", "msgstr \"\"", "\"Language: us\\n\"", "", "msgctxt \"A.PRG\"",
            "msgid \"plain\"", "msgstr \"simple\""},
           "\n"),
     {"it.po"},
     0,
     "",
     Lines({"? 'simple'  && VOX(us)"})},
    {"TheMainLanguageFromTheHeader",
     Lines({"  ? 'Hallo'  && VOX(de)", "*  ? 'Hello'  && VOX(us)"}),
     Lines({"msgid \"\"", "msgstr \"\"", "\"Language: it\\n\"", "\"X-Source-Language: de\\n\"", "",
            "msgctxt \"A.PRG\"", "msgid \"Hallo\"", "msgstr \"Ciao\""},
           "\n"),
     {"it.po"},
     0,
     "",
     Lines({"  ? 'Hallo'  && VOX(de)", "* ? 'Ciao'  && VOX(it)", "*  ? 'Hello'  && VOX(us)"})},
    {"ACharacterTheCodePageLacksRefusesTheGroup",
     Lines({"  ? 'Euro'  && VOX(us)"}),
     kHeader + Entry("Euro", "\xE2\x82\xAC"),
     {"it.po"},
     1,
     "VOXapply: A.PRG: line 1: the translation (it.po line 6) holds U+20AC, which code page 437 "
     "cannot hold, group not applied\n",
     Lines({"  ? 'Euro'  && VOX(us)"})},
    {"TheSourcesCodePageTakesWhatItHolds",
     Lines({"  ? 'Euro'  && VOX(us)"}),
     kHeader + Entry("Euro", "\xE2\x82\xAC"),
     {"it.po", "/CP=1252"},
     0,
     "",
     Lines({"  ? 'Euro'  && VOX(us)", "* ? '\x80'  && VOX(it)"})},
    {"ALineBreakInATranslationRefusesTheGroup",
     Lines({"  ? 'a'  && VOX(us)"}),
     kHeader + Entry("a", "b\\nc"),
     {"it.po"},
     1,
     "VOXapply: A.PRG: line 1: the translation (it.po line 6) holds a control character, which "
     "no source line can, group not applied\n",
     Lines({"  ? 'a'  && VOX(us)"})},
    {"ATranslatedLineTooLongRefusesTheGroup",
     Lines({"  ? 'a'  && VOX(us)"}),
     kHeader + Entry("a", std::string(200, 'x')),
     {"it.po"},
     1,
     "VOXapply: A.PRG: line 1: a line of its group would be 210 characters or more, group not "
     "applied\n",
     Lines({"  ? 'a'  && VOX(us)"})},
    {"ATranslatedLineOf209CharactersIsApplied",
     Lines({"  ? 'a'  && VOX(us)"}),
     kHeader + Entry("a", std::string(191, 'x')),
     {"it.po"},
     0,
     "",
     Lines({"  ? 'a'  && VOX(us)", "* ? '" + std::string(191, 'x') + "'  && VOX(it)"})},
    {"ATranslatedLineOf210CharactersRefusesTheGroup",
     Lines({"  ? 'a'  && VOX(us)"}),
     kHeader + Entry("a", std::string(192, 'x')),
     {"it.po"},
     1,
     "VOXapply: A.PRG: line 1: a line of its group would be 210 characters or more, group not "
     "applied\n",
     Lines({"  ? 'a'  && VOX(us)"})},
    {"EscapesAreUndone",
     Lines({"  ? 'a'  && VOX(us)"}),
     kHeader + Entry("a", "back\\\\slash\\ttab \\\"q\\\" \\101"),
     {"it.po"},
     0,
     "",
     Lines({"  ? 'a'  && VOX(us)", "* ? 'back\\slash\ttab \"q\" A'  && VOX(it)"})},
    {"TextAfterTheAnnotationRefusesTheGroup",
     Lines({"  ? 'a'  && VOX(us) x", "  ? 'a'  && VOX(us)"}),
     kHeader + Entry("a", "b"),
     {"it.po"},
     1,
     "VOXapply: A.PRG: line 1: text in or after the language annotation would be lost, group "
     "not applied\n",
     Lines({"  ? 'a'  && VOX(us) x", "  ? 'a'  && VOX(us)", "* ? 'b'  && VOX(it)"})},
    {"ALongSourceLineLeavesTheSourceWhole",
     Lines({"  ? 'a'  && VOX(us)", "* " + std::string(208, 'x')}),
     kHeader + Entry("a", "b"),
     {"it.po"},
     1,
     "VOXapply: A.PRG: line 2: 210 characters or more, the rest of the file was not read\n",
     Lines({"  ? 'a'  && VOX(us)", "* " + std::string(208, 'x')})},
    {"ASyntaxErrorAppliesNothing",
     Lines({"  ? 'a'  && VOX(us)"}),
     kHeader + Entry("a", "b") + "msgid \"c\n",
     {"it.po"},
     1,
     "VOXapply: it.po: line 10: end of line within string, nothing applied\n",
     Lines({"  ? 'a'  && VOX(us)"})},
    {"NoLanguageAppliesNothing",
     Lines({"  ? 'a'  && VOX(us)"}),
     "msgid \"\"\nmsgstr \"\"\n\n" + Entry("a", "b"),
     {"it.po"},
     1,
     "VOXapply: it.po: line 1: its header names no Language, nothing applied\n",
     Lines({"  ? 'a'  && VOX(us)"})},
    {"APluralEntryIsLeftOut",
     Lines({"  ? 'a'  && VOX(us)"}),
     kHeader + Entry("a", "b") +
         "msgctxt \"A.PRG\"\nmsgid \"f\"\nmsgid_plural \"fs\"\nmsgstr[0] \"x\"\nmsgstr[1] \"y\"\n",
     {"it.po"},
     1,
     "VOXapply: it.po: line 10: a plural entry has no place in a source, left out\n",
     Lines({"  ? 'a'  && VOX(us)", "* ? 'b'  && VOX(it)"})},
    {"CheckPredictsAndTouchesNothing",
     Lines({"  ? 'a'  && VOX(us)", "  ? 'z'  && VOX(us)"}),
     kHeader + Entry("a", "b"),
     {"it.po", "/CHECK"},
     0,
     "VOXapply: A.PRG: 1 group left: 1 untranslated, 0 fuzzy\n",
     Lines({"  ? 'a'  && VOX(us)", "  ? 'z'  && VOX(us)"})},
};

// Has no state of its own: each test makes a fresh directory, so the cases can run alone and in
// any order.
class PoRules : public ::testing::TestWithParam<RuleCase> {};

// Checks a case in two runs with the same arguments. The first must give the exact output, source
// and backup; the second must leave all that as it is.
TEST_P(PoRules, OnRealFiles) {
  const RuleCase& c = GetParam();
  TempDir dir;
  dir.Write("A.PRG", c.source);
  dir.Write("it.po", c.po);
  const bool checking = c.args.size() > 1 && c.args[1] == "/CHECK";
  // Taken once both files are written, so that a difference later on can only come from the
  // program.
  const auto before = dir.Stamps();
  const RunResult r = Apply(dir, c.args);
  EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
  EXPECT_EQ(r.err, c.err);
  EXPECT_EQ(dir.Read("A.PRG"), c.result);
  // Derived from the texts, so a case cannot claim a change that its own result does not show.
  const bool changed = c.result != c.source;
  // Works in both directions: a source whose text stays the same must not be rewritten, and one
  // whose text changes must show it in the stamps.
  EXPECT_EQ(dir.Stamps() != before, changed) << "touched without a change, or not at all";
  if (changed) {
    // The backup holds the text from before the run, with none of the new lines in it.
    EXPECT_EQ(dir.Read("A.bak"), c.source);
  }
  if (checking) {
    EXPECT_EQ(dir.Stamps(), before);
  }
  // Idempotent: what is applied stays as it is, nothing is touched.
  const auto after = dir.Stamps();
  const RunResult again = Apply(dir, c.args);
  EXPECT_EQ(again.exit_code, c.exit_code) << again.err;
  EXPECT_EQ(dir.Stamps(), after) << "second run";
}

INSTANTIATE_TEST_SUITE_P(Rules, PoRules, ::testing::ValuesIn(kRules),
                         [](const ::testing::TestParamInfo<RuleCase>& param_info) {
                           // Shows the case's name in the test list instead of its index in the
                           // table.
                           return param_info.param.name;
                         });

TEST(PoApply, FromStandardInput) {
  TempDir dir;
  dir.Write("A.PRG", Lines({"  ? 'a'  && VOX(us)"}));
  RunOptions options;
  // The entry names A.PRG without a directory, so the program has to run where that file is.
  options.cwd = dir.path();
  options.stdin_data = kHeader + Entry("a", "b");
  // With no file name among the arguments, the PO text is read from standard input. VOX(us) only
  // says which language is to be active; the language of the new line comes from the PO header, so
  // the Italian line is added as a comment below the active one.
  const RunResult r = RunProcess(VOXAPPLY_PATH, {"VOX(us)"}, options);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(dir.Read("A.PRG"), Lines({"  ? 'a'  && VOX(us)", "* ? 'b'  && VOX(it)"}));
}

// What a PO editor does to a file (reflowed strings, a header of its own,
// obsolete entries, other comments) changes nothing of what it applies.
TEST(PoApply, AFileAnEditorRewroteAppliesTheSame) {
  TempDir plain;
  TempDir edited;
  PlantExamples(plain);
  PlantExamples(edited);
  // Extracted once and used for both directories, whose sources are the same, so the form of the
  // PO file is the only difference between the two runs.
  const RunResult po = Rep(plain, {"MAIN.PRG", "VOX(it)", "/PO"});
  ASSERT_EQ(po.exit_code, 0) << po.err;
  const std::string filled = FillPo(po.out, Italian);
  plain.Write("it.po", filled);

  std::string reflowed;
  size_t at = 0;
  while (at < filled.size()) {
    size_t end = filled.find('\n', at);
    if (end == std::string::npos) end = filled.size();
    std::string line = filled.substr(at, end - at);
    at = end + 1;
    // msgid "Add, change" becomes msgid "" "Add, " "change", as editors wrap.
    for (std::string_view keyword : {"msgid \"", "msgstr \""}) {
      // Texts of fewer than 5 characters stay on one line. That leaves the header's empty msgid
      // and msgstr alone and guarantees a character before the middle for the cut below to look
      // at.
      if (!line.starts_with(keyword) || line.size() < keyword.size() + 6) continue;
      const std::string text = line.substr(keyword.size(), line.size() - keyword.size() - 1);
      // Where the character just before the middle is a backslash, the cut moves one back, since
      // an escape divided between two strings would be a syntax error. For the six characters
      // ab\\\"cd the middle is 3 and the character before it a backslash, so the cut is at 2 and
      // the second part starts with the whole escape.
      const size_t cut = text.size() / 2 - (text[text.size() / 2 - 1] == '\\' ? 1 : 0);
      line = std::string(keyword) + "\"\n\"" + text.substr(0, cut) + "\"\n\"" + text.substr(cut) +
             "\"";
    }
    if (line.starts_with("\"Last-Translator"))
      line = "\"Last-Translator: Ada <ada@example.org>\\n\"";
    if (line.starts_with("#. ")) line = "# translator's note\n" + line;
    reflowed += line + "\n";
  }
  // An obsolete entry for a text that the source does not have; it must be passed over without a
  // message.
  reflowed += "\n#~ msgctxt \"MAIN.PRG\"\n#~ msgid \"Gone\"\n#~ msgstr \"Andato\"\n";
  edited.Write("it.po", reflowed);
  // If the extraction's format changed so that none of the rewriting took hold, the comparison
  // below would prove nothing; this stops the test instead.
  ASSERT_NE(reflowed, filled);

  const RunResult a = Apply(plain, {"it.po"});
  const RunResult b = Apply(edited, {"it.po"});
  EXPECT_EQ(a.exit_code, 0) << a.err;
  EXPECT_EQ(b.exit_code, 0) << b.err;
  EXPECT_EQ(b.err, a.err);
  EXPECT_EQ(edited.Read("MAIN.PRG"), plain.Read("MAIN.PRG"));
  EXPECT_NE(plain.Read("MAIN.PRG").find("IT Goodbye."), std::string::npos);

  // And so does gettext's own rewrite of it, at a narrow width.
  const std::string msgcat = test::GettextTool("msgcat");
  // A plain return, not a skip: the checks above have already run and should count as passed.
  if (msgcat.empty()) return;
  TempDir catted;
  PlantExamples(catted);
  catted.Write("it.po", filled);
  // A width of 24 makes msgcat wrap far more than it does by default. The result goes to a name of
  // its own, so the assertion below can make sure that it differs from what went in.
  const RunResult cat = RunIn(msgcat, {"--width=24", "-o", "cat.po", "it.po"}, catted);
  ASSERT_EQ(cat.exit_code, 0) << cat.err;
  ASSERT_NE(catted.Read("cat.po"), filled);
  const RunResult c = Apply(catted, {"cat.po"});
  EXPECT_EQ(c.exit_code, 0) << c.err;
  EXPECT_EQ(catted.Read("MAIN.PRG"), plain.Read("MAIN.PRG"));
}

// A PO file that gettext converted into a code page (its header names the
// charset) applies as the UTF-8 one does; one in a charset of no code page
// is refused whole.
TEST(PoApply, APoFileInACodePageAppliesAsInUtf8) {
  VOX_NEED_GETTEXT_TOOL(msgconv, "msgconv");
  TempDir utf8;
  TempDir latin;
  TempDir cyrillic;
  PlantExamples(utf8);
  PlantExamples(latin);
  const RunResult po = Rep(utf8, {"MAIN.PRG", "VOX(it)", "/PO"});
  ASSERT_EQ(po.exit_code, 0) << po.err;
  const std::string filled =
      FillPo(po.out, [](std::string_view text) { return "Citt\xC3\xA0 " + std::string(text); });
  utf8.Write("it.po", filled);
  latin.Write("utf8.po", filled);
  const RunResult converted = RunIn(msgconv, {"-t", "ISO-8859-1", "-o", "it.po", "utf8.po"}, latin);
  ASSERT_EQ(converted.exit_code, 0) << converted.err;
  const std::string latin_po = latin.Read("it.po");
  // Header and bytes must both have been converted, or the test would compare one UTF-8 file with
  // another.
  ASSERT_NE(latin_po.find("charset=ISO-8859-1"), std::string::npos) << latin_po;
  ASSERT_NE(latin_po.find("Citt\xE0 "), std::string::npos) << latin_po;

  const RunResult a = Apply(utf8, {"it.po"});
  const RunResult b = Apply(latin, {"it.po"});
  EXPECT_EQ(a.exit_code, 0) << a.err;
  EXPECT_EQ(b.exit_code, 0) << b.err;
  EXPECT_EQ(b.err, a.err);
  EXPECT_EQ(latin.Read("MAIN.PRG"), utf8.Read("MAIN.PRG"));
  // Fixes the actual byte, as two sources with the same wrong letter would also be equal.
  EXPECT_NE(utf8.Read("MAIN.PRG").find("'Citt\x85 Goodbye.'"), std::string::npos);

  cyrillic.Write("A.PRG", Lines({"  ? 'a'  && VOX(us)"}));
  // All of this text is ASCII, which KOI8-R encodes with the same bytes, so the refusal can only
  // rest on the charset named in the header.
  cyrillic.Write("utf8.po", kHeader + Entry("a", "b"));
  const RunResult koi = RunIn(msgconv, {"-t", "KOI8-R", "-o", "it.po", "utf8.po"}, cyrillic);
  ASSERT_EQ(koi.exit_code, 0) << koi.err;
  const std::string koi_po = cyrillic.Read("it.po");
  // The message gives the line of the header entry's msgid. It is looked up in the file because
  // msgconv decides what stands above it: the newlines before it plus one, so 1 when it is at the
  // very start.
  const size_t header = koi_po.find("msgid \"\"\n");
  ASSERT_NE(header, std::string::npos) << koi_po;
  const std::string header_line = std::to_string(
      1 + std::count(koi_po.begin(), koi_po.begin() + static_cast<std::ptrdiff_t>(header), '\n'));
  // Taken after msgconv has written it.po, so only VOXapply's run lies between the two stamps.
  const auto stamps = cyrillic.Stamps();
  const RunResult refused = Apply(cyrillic, {"it.po"});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.err, "VOXapply: it.po: line " + header_line +
                             ": charset KOI8-R unknown, convert the file with msgconv -t UTF-8, "
                             "nothing applied\n");
  EXPECT_EQ(cyrillic.Stamps(), stamps);
}

// The team's road: the English text changes after the extraction; msgmerge
// brings the old translations over and marks that one fuzzy, with its
// previous text; msgfmt counts; VOXapply leaves that group alone.
TEST(PoApply, AChangedTextComesBackFuzzyAndIsNotApplied) {
  VOX_NEED_GETTEXT_TOOL(msgmerge, "msgmerge");
  VOX_NEED_GETTEXT_TOOL(msgfmt, "msgfmt");
  TempDir dir;
  PlantExamples(dir);
  const RunResult old_po = Rep(dir, {"MAIN.PRG", "VOX(it)", "/PO"});
  ASSERT_EQ(old_po.exit_code, 0) << old_po.err;
  dir.Write("it.po", FillPo(old_po.out, Italian));

  std::string main = dir.Read("MAIN.PRG");
  const std::string before = "? 'Goodbye.'  && VOX(us)";
  const size_t at = main.find(before);
  ASSERT_NE(at, std::string::npos);
  // The new text stays close to the old one on purpose. msgmerge pairs only similar texts; with a
  // very different one the entry would come out untranslated instead of fuzzy.
  main.replace(at, before.size(), "? 'Good bye!'  && VOX(us)");
  dir.Write("MAIN.PRG", main);
  const RunResult new_po = Rep(dir, {"MAIN.PRG", "VOX(it)", "/PO"});
  ASSERT_EQ(new_po.exit_code, 0) << new_po.err;
  dir.Write("new.pot", new_po.out);

  // The first file gives the old translations, the second the entries that now exist. new.pot is a
  // fresh extraction that was never filled, so every translation in merged.po comes from it.po.
  const RunResult merged =
      RunIn(msgmerge, {"--quiet", "--previous", "-o", "merged.po", "it.po", "new.pot"}, dir);
  ASSERT_EQ(merged.exit_code, 0) << merged.err;
  const std::string merged_po = dir.Read("merged.po");
  // The flag must be followed directly by the previous context and text, which --previous adds.
  EXPECT_NE(merged_po.find("#, fuzzy\n#| msgctxt \"MAIN.PRG\"\n#| msgid \"Goodbye.\"\n"),
            std::string::npos)
      << merged_po;
  const RunResult stats = RunIn(msgfmt, {"--statistics", "-o", "/dev/null", "merged.po"}, dir);
  EXPECT_EQ(stats.exit_code, 0) << stats.err;
  EXPECT_NE(stats.err.find(" translated messages, 1 fuzzy translation."), std::string::npos)
      << stats.err;

  const RunResult applied = Apply(dir, {"merged.po"});
  EXPECT_EQ(applied.exit_code, 0) << applied.err;
  // Agrees with msgfmt's count: one fuzzy entry and nothing untranslated. A group left for that
  // reason is reported, but the run still succeeds.
  EXPECT_EQ(applied.err, "VOXapply: MAIN.PRG: 1 group left: 0 untranslated, 1 fuzzy\n");
  const std::string result = dir.Read("MAIN.PRG");
  // The other groups are applied as usual. The two spaces are right: one ends the prefix, the
  // other begins the original text.
  EXPECT_NE(result.find("\"IT  Customers \""), std::string::npos) << result;
  // Short enough to catch a translation of either wording, the old \"Goodbye.\" as well as the new
  // \"Good bye!\".
  EXPECT_EQ(result.find("IT Good"), std::string::npos) << result;
  // An Italian line would be inserted right below the active one, so finding the German line
  // directly after it shows that the group was left whole.
  EXPECT_NE(result.find("   ? 'Good bye!'  && VOX(us)\r\n*  ? 'Auf Wiedersehen.'  && VOX(de)"),
            std::string::npos);
}

}  // namespace
}  // namespace vox
