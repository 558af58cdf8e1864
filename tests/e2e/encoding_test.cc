// The sources' code page (/CP=) and UTF-8: VOXrep and VOXclean write their
// result in UTF-8 with /UTF8, converted from the code page, and leave names
// as they are; VOXswap moves bytes whatever the page. Each expectation is
// spelled out in bytes here, apart from the program's tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cp437.h"
#include "lines.h"
#include "run_process.h"
#include "skip_on_windows.h"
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

constexpr std::string_view kMark = "\xEF\xBB\xBF";

// A source in code page 437: "Straße", "¡Adiós!", "Grüße", a box corner.
const std::string kSource437 = Lines({
    "? 'Strasse'  && VOX(us)",
    "* ? 'Stra\xE1"
    "e'  && VOX(de)",
    "? '\xAD"
    "Adi\xA2s!'  && VOX(es)",
    "* ? 'Gr\x81\xE1"
    "e \xDA'  && VOX(de)",
});

std::string Utf8Of437(const std::string& text) { return test::Utf8FromCp437(text); }

TEST(CodePageSwitch, RepUtf8IsTheCodePageFileConvertedAfterAMark) {
  TempDir dir;
  dir.Write("MAIN.PRG", kSource437);
  const RunResult plain = RunIn(VOXREP_PATH, {"MAIN.PRG", "VOX(fr)"}, dir);
  ASSERT_EQ(plain.exit_code, 0) << plain.err;
  ASSERT_NE(plain.out.find("\xE1"), std::string::npos);  // the fixture reaches the output
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"MAIN.PRG", "VOX(fr)", "/UTF8"},
        std::vector<std::string>{"+utf-8", "/cp=437", "MAIN.PRG", "VOX(fr)"}}) {
    for (StdoutKind kind : {StdoutKind::kPipe, StdoutKind::kFile}) {
      const RunResult utf8 = RunIn(VOXREP_PATH, args, dir, kind);
      EXPECT_EQ(utf8.exit_code, 0) << utf8.err;
      EXPECT_EQ(utf8.err, "");
      EXPECT_EQ(utf8.out, std::string(kMark) + Utf8Of437(plain.out)) << args[0];
    }
  }
  // A code page alone changes no byte.
  EXPECT_EQ(RunIn(VOXREP_PATH, {"MAIN.PRG", "VOX(fr)", "/CP=1252"}, dir).out, plain.out);
}

TEST(CodePageSwitch, RepUtf8FromCodePage1252) {
  TempDir dir;
  dir.Write("A.PRG", Lines({"? 'Caf\xE9 \x80 5'  && VOX(us)"}));
  const RunResult r = RunIn(VOXREP_PATH, {"A.PRG", "/CP=1252", "/UTF8", "VOX(fr)"}, dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("? 'Caf\xC3\xA9 \xE2\x82\xAC 5'  && VOX(fr)\r\n"), std::string::npos)
      << r.out;
}

TEST(CodePageSwitch, NamesStayAsTheSystemGivesThem) {
  VOX_SKIP_ON_WINDOWS("names there are in the OEM code page");
  TempDir dir;
  const std::string name =
      "Gr\xC3\xB6\xC3\x9F"
      "e.prg";  // UTF-8 on disk
  dir.Write(name, Lines({"? 'x'  && VOX(us)"}));
  const RunResult rep = RunIn(VOXREP_PATH, {"*.prg", "/UTF8"}, dir);
  EXPECT_EQ(rep.exit_code, 0) << rep.err;
  EXPECT_NE(rep.out.find("[" + name + "]"), std::string::npos) << rep.out;
  const RunResult clean = RunIn(VOXCLEAN_PATH, {"*.prg", "/UTF8"}, dir);
  EXPECT_NE(clean.out.find("* " + name + " *"), std::string::npos) << clean.out;
}

TEST(CodePageSwitch, AByteThePageLeavesUndefinedIsReported) {
  TempDir dir;
  dir.Write("A.PRG", Lines({"? 'a\x81'  && VOX(us)"}));
  dir.Write("B.PRG", Lines({"? 'b'  && VOX(us)"}));
  const RunResult r = RunIn(VOXREP_PATH, {"*.PRG", "/CP=1252", "/UTF8"}, dir);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err,
            "VOXrep: A.PRG: holds bytes that code page 1252 does not define, written as U+FFFD\n");
  EXPECT_NE(r.out.find("? 'a\xEF\xBF\xBD'"), std::string::npos);
  EXPECT_NE(r.out.find("? 'b'"), std::string::npos);  // the run went on
  // Without /UTF8 the byte goes out as it is.
  const RunResult plain = RunIn(VOXREP_PATH, {"*.PRG", "/CP=1252"}, dir);
  EXPECT_EQ(plain.exit_code, 0);
  EXPECT_NE(plain.out.find("? 'a\x81'"), std::string::npos);
}

TEST(CodePageSwitch, CleanUtf8ListsInUtf8WithoutAMark) {
  TempDir dir;
  dir.Write("MAIN.PRG", kSource437);
  const RunResult plain = RunIn(VOXCLEAN_PATH, {"MAIN.PRG", "VOX(de)"}, dir);
  ASSERT_EQ(plain.exit_code, 0) << plain.err;
  for (StdoutKind kind : {StdoutKind::kPipe, StdoutKind::kFile}) {
    const RunResult utf8 = RunIn(VOXCLEAN_PATH, {"MAIN.PRG", "VOX(de)", "/UTF8"}, dir, kind);
    EXPECT_EQ(utf8.exit_code, 0) << utf8.err;
    EXPECT_EQ(utf8.out, Utf8Of437(plain.out));
  }
  EXPECT_EQ(dir.Read("MAIN.PRG"), kSource437);
}

TEST(CodePageSwitch, SwapMovesBytesWhateverThePage) {
  TempDir plain_dir;
  TempDir switched_dir;
  plain_dir.Write("MAIN.PRG", kSource437);
  switched_dir.Write("MAIN.PRG", kSource437);
  const RunResult plain = RunIn(VOXSWAP_PATH, {"MAIN.PRG", "VOX(de)"}, plain_dir);
  const RunResult switched =
      RunIn(VOXSWAP_PATH, {"MAIN.PRG", "VOX(de)", "/CP=1251", "/UTF8"}, switched_dir);
  EXPECT_EQ(plain.exit_code, 0) << plain.err;
  EXPECT_EQ(switched.exit_code, 0) << switched.err;
  EXPECT_EQ(switched.err, plain.err);
  EXPECT_EQ(switched_dir.Read("MAIN.PRG"), plain_dir.Read("MAIN.PRG"));
  EXPECT_NE(plain_dir.Read("MAIN.PRG"), kSource437);
}

TEST(CodePageSwitch, AnUnknownPageIsACommandLineErrorInEveryProgram) {
  TempDir dir;
  dir.Write("MAIN.PRG", kSource437);
  for (const char* program : {VOXREP_PATH, VOXAPPLY_PATH, VOXSWAP_PATH, VOXCLEAN_PATH}) {
    const RunResult r = RunIn(program, {"MAIN.PRG", "/CP=65001"}, dir);
    EXPECT_EQ(r.exit_code, 2) << program;
    EXPECT_EQ(r.out, "") << program;
    EXPECT_TRUE(
        r.err.starts_with("ERROR in code page parameter; known pages: 437, 850, 852, "
                          "857, 858, 866, 1250, 1251, 1252, 8859-1, 8859-2, 8859-15\n"))
        << r.err;
    EXPECT_NE(r.err.find("USAGE"), std::string::npos) << program;
  }
  EXPECT_EQ(dir.Read("MAIN.PRG"), kSource437);
}

// ---- VOXapply reading a UTF-8 translation file ----

const std::vector<std::string> kExampleSources = {"CUSTEDIT.PRG", "MAIN.PRG", "MESSAGES.CH",
                                                  "REPORTS.PRG"};

std::string Example(const std::string& name) {
  return ReadFile(std::string(VOX_SOURCE_DIR) + "/examples/" + name);
}

void WriteExamples(const TempDir& dir) {
  for (const std::string& name : kExampleSources) dir.Write(name, Example(name));
}

std::vector<std::string> Sources(const TempDir& dir) {
  std::vector<std::string> contents;
  for (const std::string& name : kExampleSources) contents.push_back(dir.Read(name));
  return contents;
}

// The lines of a text whose lines end in `end`.
std::vector<std::string> SplitLines(const std::string& text, std::string_view end = "\r\n") {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t stop = text.find(end, start);
    if (stop == std::string::npos) stop = text.size();
    lines.push_back(text.substr(start, stop - start));
    start = stop + end.size();
  }
  return lines;
}

// The translator's work: `word` put at the start of the first string of
// every group line in Spanish. Returns how many lines were filled in.
size_t FillInSpanish(std::string* vox, std::string_view word, std::string_view end = "\r\n") {
  std::vector<std::string> lines = SplitLines(*vox, end);
  size_t filled = 0;
  for (std::string& line : lines) {
    if (!line.ends_with("  && VOX(es)") || line.find("File  [") != std::string::npos) continue;
    const size_t quote = line.find_first_of("\"'");
    if (quote == std::string::npos) continue;
    line.insert(quote + 1, word);
    ++filled;
  }
  std::string text;
  for (const std::string& line : lines) text += line + std::string(end);
  *vox = text;
  return filled;
}

// The German lines of the sources, in order.
std::vector<std::string> GermanLines(const std::vector<std::string>& sources) {
  std::vector<std::string> german;
  for (const std::string& source : sources)
    for (const std::string& line : SplitLines(source))
      if (line.ends_with("  && VOX(de)")) german.push_back(line);
  return german;
}

constexpr std::string_view kAdiosCp437 =
    "\xAD"
    "Adi\xA2s! ";  // "¡Adiós! "
constexpr std::string_view kAdiosUtf8 =
    "\xC2\xA1"
    "Adi\xC3\xB3s! ";

// The example project extracted for Spanish, filled in as code page bytes,
// and applied: what every UTF-8 road must give as well.
class SpanishRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteExamples(code_page_dir_);
    const RunResult rep =
        RunIn(VOXREP_PATH, {"*.PRG", "*.CH", "VOX(es)"}, code_page_dir_, StdoutKind::kFile);
    ASSERT_EQ(rep.exit_code, 0) << rep.err;
    extracted_ = rep.out;
    std::string vox = extracted_;
    groups_ = FillInSpanish(&vox, kAdiosCp437);
    ASSERT_GT(groups_, 20u);
    code_page_dir_.Write("es.vox", vox);
    const RunResult apply = RunIn(VOXAPPLY_PATH, {"es.vox", "VOX(es)"}, code_page_dir_);
    ASSERT_EQ(apply.exit_code, 0) << apply.err;
    ASSERT_EQ(apply.err, "");
    expected_ = Sources(code_page_dir_);
  }

  // Applies `vox` (or standard input) in a fresh copy of the project.
  RunResult Apply(const std::string& vox, const std::vector<std::string>& extra = {},
                  bool from_stdin = false) {
    WriteExamples(dir_);
    std::vector<std::string> args = {"VOX(es)"};
    args.insert(args.end(), extra.begin(), extra.end());
    RunOptions options;
    options.cwd = dir_.path();
    if (from_stdin) {
      options.stdin_data = vox;
    } else {
      dir_.Write("es.vox", vox);
      args.insert(args.begin(), "es.vox");
      options.stdin_is_null = true;
    }
    return RunProcess(VOXAPPLY_PATH, args, options);
  }

  TempDir code_page_dir_;
  TempDir dir_;
  std::string extracted_;
  size_t groups_ = 0;
  std::vector<std::string> expected_;
};

// A translator's editor opens the code page file as code page 437, saves
// it in UTF-8 (without a mark) and the Spanish letters go in as UTF-8.
TEST_F(SpanishRoad, ThroughAUtf8EditorEveryGroupIsAppliedAsCodePageBytes) {
  std::string vox = test::Utf8FromCp437(extracted_);
  ASSERT_EQ(FillInSpanish(&vox, kAdiosUtf8), groups_);
  for (const bool from_stdin : {false, true}) {
    SCOPED_TRACE(from_stdin ? "standard input" : "file");
    const RunResult r = Apply(vox, {}, from_stdin);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<std::string> sources = Sources(dir_);
    EXPECT_EQ(sources, expected_);
    // Every group in Spanish, with the letters as code page bytes, and the
    // German lines as they were.
    size_t spanish = 0;
    for (const std::string& source : sources)
      for (const std::string& line : SplitLines(source))
        if (line.ends_with("  && VOX(es)") && line.find(kAdiosCp437) != std::string::npos)
          ++spanish;
    EXPECT_EQ(spanish, groups_);
    std::vector<std::string> before;
    for (const std::string& name : kExampleSources) before.push_back(Example(name));
    EXPECT_EQ(GermanLines(sources), GermanLines(before));
  }
}

TEST_F(SpanishRoad, RepUtf8OutputReadBackGivesWhatTheCodePageFileGives) {
  WriteExamples(dir_);
  const RunResult rep = RunIn(VOXREP_PATH, {"*.PRG", "*.CH", "VOX(es)", "/UTF8"}, dir_);
  ASSERT_EQ(rep.exit_code, 0) << rep.err;
  ASSERT_TRUE(rep.out.starts_with(kMark));
  std::string vox = rep.out;
  ASSERT_EQ(FillInSpanish(&vox, kAdiosUtf8), groups_);
  for (const bool check : {true, false}) {
    const RunResult r =
        Apply(vox, check ? std::vector<std::string>{"/CHECK"} : std::vector<std::string>{});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
  }
  EXPECT_EQ(Sources(dir_), expected_);
  // The same file with LF line ends, as an editor may save it.
  std::string lf;
  for (char c : vox)
    if (c != '\r') lf.push_back(c);
  const RunResult r = Apply(lf);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(Sources(dir_), expected_);
  // By line numbers too.
  const RunResult forced = Apply(vox, {"/FORCE"});
  EXPECT_EQ(forced.exit_code, 0) << forced.err;
  EXPECT_EQ(Sources(dir_), expected_);
}

// A mark, LF line ends, and one character that code page 437 lacks: that
// group is refused and named, the others are applied.
TEST_F(SpanishRoad, ACharacterOutsideThePageRefusesItsGroup) {
  std::string vox = std::string(kMark) + test::Utf8FromCp437(extracted_);
  ASSERT_EQ(FillInSpanish(&vox, kAdiosUtf8), groups_);
  std::string lf;
  for (char c : vox)
    if (c != '\r') lf.push_back(c);
  // The first Spanish line of CUSTEDIT.PRG's first group gets a euro sign.
  const size_t at = lf.find(std::string(kAdiosUtf8));
  ASSERT_NE(at, std::string::npos);
  lf.insert(at, "5 \xE2\x82\xAC ");
  const size_t line =
      static_cast<size_t>(std::count(lf.begin(), lf.begin() + static_cast<long>(at), '\n')) + 1;
  for (const std::vector<std::string>& extra :
       {std::vector<std::string>{}, std::vector<std::string>{"/FORCE"}}) {
    const RunResult r = Apply(lf, extra);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "VOXapply: es.vox: line " + std::to_string(line) +
                         ": U+20AC cannot be written in code page 437, group [16:3] for "
                         "CUSTEDIT.PRG not applied\n");
    const std::string custedit = dir_.Read("CUSTEDIT.PRG");
    EXPECT_EQ(custedit.find("\xE2\x82\xAC"), std::string::npos);
    EXPECT_EQ(custedit.find("5 \x80"), std::string::npos);
    EXPECT_NE(custedit.find("   @ 1, 2 SAY \"New customer\"  && VOX(us)"), std::string::npos);
    EXPECT_EQ(Sources(dir_)[1], expected_[1]);  // the other sources in full
  }
  // Code page 858 has the euro sign.
  const RunResult r = Apply(lf, {"/CP=858"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(dir_.Read("CUSTEDIT.PRG").find("SAY \"5 \xD5 " + std::string(kAdiosCp437)),
            std::string::npos);
}

// UTF-8 in most lines, code page bytes in one: the file is read as code
// page bytes, as before, with one note.
TEST_F(SpanishRoad, AMixedFileIsReadAsCodePageBytesWithOneNote) {
  std::string vox = extracted_;  // the German lines in code page bytes
  ASSERT_EQ(FillInSpanish(&vox, kAdiosUtf8), groups_);
  const std::string first = "Adi\xC3\xB3s";
  const size_t line = static_cast<size_t>(std::count(
                          vox.begin(), vox.begin() + static_cast<long>(vox.find(first)), '\n')) +
                      1;
  for (const bool from_stdin : {false, true}) {
    const RunResult r = Apply(vox, {}, from_stdin);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const std::string name = from_stdin ? "(standard input)" : "es.vox";
    EXPECT_EQ(r.err, "VOXapply: " + name + ": not valid UTF-8, read as code page 437 (line " +
                         std::to_string(line) + " holds UTF-8)\n");
    // As code page bytes: the German lines match, the Spanish ones go in as they are.
    EXPECT_NE(dir_.Read("CUSTEDIT.PRG").find(std::string(kAdiosUtf8)), std::string::npos);
  }
  // Code page bytes throughout: no note.
  std::string plain = extracted_;
  FillInSpanish(&plain, kAdiosCp437);
  const RunResult r = Apply(plain);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
}

// A mixed file whose section is read again, since a group before the UTF-8
// line no longer matches its source (a German line changed meanwhile): the
// note comes all the same, from the reading that meets the line.
TEST(Utf8TranslationFile, AMixedFileIsNotedWhenItsSectionIsReadAgain) {
  TempDir dir;
  const std::string source = Lines({
      "   ? 'One'  && VOX(us)", "*  ? 'Eins'  && VOX(de)", "   x := 1", "   ? 'Two'  && VOX(us)",
      "*  ? 'Zw\x94lf'  && VOX(de)",  // a code page byte, not UTF-8
  });
  dir.Write("S.PRG", source);
  const RunResult rep = RunIn(VOXREP_PATH, {"S.PRG", "VOX(es)"}, dir);
  ASSERT_EQ(rep.exit_code, 0) << rep.err;
  std::string vox = rep.out;
  const size_t at = vox.find("'Two'  && VOX(es)");
  ASSERT_NE(at, std::string::npos);
  vox.replace(at, 5, "'D\xC3\xB3s'");  // the editor's UTF-8
  const size_t line =
      static_cast<size_t>(std::count(vox.begin(), vox.begin() + static_cast<long>(at), '\n')) + 1;
  dir.Write("es.vox", vox);
  std::string edited = source;
  edited.replace(edited.find("'Eins'"), 6, "'Ein'");
  for (const bool check : {true, false}) {
    dir.Write("S.PRG", edited);
    const RunResult r = RunIn(
        VOXAPPLY_PATH,
        check ? std::vector<std::string>{"es.vox", "/CHECK"} : std::vector<std::string>{"es.vox"},
        dir);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("VOXapply: es.vox: not valid UTF-8, read as code page 437 (line " +
                         std::to_string(line) + " holds UTF-8)\n"),
              std::string::npos)
        << r.err;
  }
}

// A section read again to place groups that moved may reach beyond what
// the pass has read so far: the UTF-8 far on in it is converted all the same.
TEST(Utf8TranslationFile, ASectionReadAgainIsConvertedBeyondWhatThePassRead) {
  TempDir dir;
  std::vector<std::string> source = {"* a line that moved every group down"};
  for (int i = 0; i < 3000; ++i) {
    source.push_back("   ? 'Hello " + std::to_string(i) + "'  && VOX(us)");
    source.push_back("   x := " + std::to_string(i));
  }
  source.push_back("   ? 'Goodbye'  && VOX(us)");
  source.push_back(
      "*  ? 'Gr\x81\xE1"
      "e'  && VOX(de)");
  std::vector<std::string> stated(source.begin() + 1, source.end());
  dir.Write("S.PRG", Lines(stated));
  const RunResult rep = RunIn(VOXREP_PATH, {"S.PRG", "VOX(es)"}, dir);
  ASSERT_EQ(rep.exit_code, 0) << rep.err;
  ASSERT_GT(rep.out.size(), 200000u);  // far beyond one block of the reader
  // The editor's UTF-8; the last group translated.
  std::string vox = test::Utf8FromCp437(rep.out);
  const size_t at = vox.rfind("'Goodbye'  && VOX(es)");
  ASSERT_NE(at, std::string::npos);
  vox.replace(at, 9,
              "'\xC2\xA1"
              "Adi\xC3\xB3s!'");
  dir.Write("es.vox", vox);
  dir.Write("S.PRG", Lines(source));
  const RunResult r = RunIn(VOXAPPLY_PATH, {"es.vox", "VOX(es)"}, dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string applied = dir.Read("S.PRG");
  EXPECT_NE(applied.find("   ? '\xAD"
                         "Adi\xA2s!'  && VOX(es)\r\n"),
            std::string::npos);
  EXPECT_NE(applied.find("*  ? 'Gr\x81\xE1"
                         "e'  && VOX(de)\r\n"),
            std::string::npos);
}

TEST(Utf8TranslationFile, LongLinesCountCharactersOfTheCodePage) {
  TempDir dir;
  dir.Write("R.PRG", Lines({"? 'Hello'  && VOX(us)"}));
  const RunResult rep = RunIn(VOXREP_PATH, {"R.PRG", "VOX(ru)", "/CP=866", "/UTF8"}, dir);
  ASSERT_EQ(rep.exit_code, 0) << rep.err;
  // 150 Cyrillic letters: 300 bytes in UTF-8, 150 in code page 866.
  std::string word;
  for (int i = 0; i < 150; ++i) word += "\xD0\x96";
  std::string vox = rep.out;
  const size_t at = vox.find("'Hello'  && VOX(ru)");
  ASSERT_NE(at, std::string::npos);
  vox.replace(at + 1, 5, word);
  dir.Write("ru.vox", vox);
  const RunResult r = RunIn(VOXAPPLY_PATH, {"ru.vox", "VOX(ru)", "/CP=866"}, dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(dir.Read("R.PRG").find("? '" + std::string(150, '\x86') + "'  && VOX(ru)"),
            std::string::npos);
  // 210 of them are too long, as 210 bytes of the code page are.
  std::string longer;
  for (int i = 0; i < 200; ++i) longer += "\xD0\x96";
  vox.replace(at + 1, word.size(), longer);
  dir.Write("ru.vox", vox);
  const RunResult too_long = RunIn(VOXAPPLY_PATH, {"ru.vox", "VOX(ru)", "/CP=866"}, dir);
  EXPECT_EQ(too_long.exit_code, 1);
  EXPECT_NE(too_long.err.find("is too long, reading stopped"), std::string::npos) << too_long.err;
}

}  // namespace
}  // namespace vox
