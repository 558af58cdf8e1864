// VOXrep /PO: the PO file that the extractor writes for a target language,
// byte for byte, and as GNU msgfmt judges it.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "gettext_tools.h"
#include "lines.h"
#include "run_process.h"
#include "skip_on_windows.h"
#include "temp_dir.h"

namespace vox {
namespace {

using test::Lines;
using test::RunIn;
using test::RunResult;
using test::StdoutKind;
using test::TempDir;

// The header entry for `language`, extracted with `patterns`.
std::string Header(std::string_view patterns, std::string_view language) {
  // The closing empty element yields a blank line, which parts the header from the first entry.
  // The version field carries the patterns as typed, such as *.PRG, not the names of the files
  // found.
  return Lines(
      {"msgid \"\"", "msgstr \"\"", "\"Project-Id-Version: " + std::string(patterns) + "\\n\"",
       "\"PO-Revision-Date: \\n\"", "\"Last-Translator: \\n\"", "\"Language-Team: \\n\"",
       "\"Language: " + std::string(language) + "\\n\"", "\"MIME-Version: 1.0\\n\"",
       "\"Content-Type: text/plain; charset=UTF-8\\n\"", "\"Content-Transfer-Encoding: 8bit\\n\"",
       "\"X-Source-Language: us\\n\"", "\"X-Generator: VOXrep /PO\\n\"", ""},
      "\n");
}

// One run of the extractor on a source written as A.PRG. The test builds the expected header from
// that name and from the language found in args, so a case states just what differs.
struct PoCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* name;
  std::string source;  // A.PRG
  // Must hold one VOX(..) argument, because the test reads the header's language from it.
  std::vector<std::string> args;
  // Each entry ends with a blank line, the last one too, hence the empty string that closes the
  // lists.
  std::string entries;  // after the header
  // 1 goes together with a message in err; the entries that could be extracted are still expected
  // in the output.
  int exit_code = 0;
  // The whole of standard error; left out, it demands silence.
  std::string err = {};
};

const PoCase kCases[] = {
    {"TranslationTakenFromTheTargetLine",
     Lines({"x = 1", "  ? 'Hello'  && VOX(us)", "* ? 'Hallo'  && VOX(de)"}),
     {"A.PRG", "VOX(de)", "/PO"},
     Lines({"#. VOX(us) ? 'Hello'", "#: A.PRG:2", "msgctxt \"A.PRG\"", "msgid \"Hello\"",
            "msgstr \"Hallo\"", ""},
           "\n")},
    {"NoTargetLineNoTranslation",
     Lines({"  ? 'Hello'  && VOX(us)", "* ? 'Hallo'  && VOX(de)"}),
     {"A.PRG", "VOX(fr)", "/PO"},
     Lines({"#. VOX(us) ? 'Hello'", "#. VOX(de) ? 'Hallo'", "#: A.PRG:1", "msgctxt \"A.PRG\"",
            "msgid \"Hello\"", "msgstr \"\"", ""},
           "\n")},
    {"TwoStringsTwoEntriesAndAnEmptyOneLeftOut",
     Lines({"  @ 1, 2 SAY \"Name\" GET c PICTURE \"@!\" + ''  && VOX(us)"}),
     {"A.PRG", "VOX(it)", "/PO"},
     Lines({"#. VOX(us) @ 1, 2 SAY \"Name\" GET c PICTURE \"@!\" + ''", "#: A.PRG:1",
            "msgctxt \"A.PRG\"", "msgid \"Name\"", "msgstr \"\"", "",
            "#. VOX(us) @ 1, 2 SAY \"Name\" GET c PICTURE \"@!\" + ''", "#: A.PRG:1",
            "msgctxt \"A.PRG\"", "msgid \"@!\"", "msgstr \"\"", ""},
           "\n")},
    {"ARepeatedTextIsOneEntry",
     Lines({"  ? 'Yes'  && VOX(us)", "x = 1", "  ?? 'Yes'  && VOX(us)"}),
     {"A.PRG", "VOX(it)", "/PO"},
     Lines({"#. VOX(us) ? 'Yes'", "#. VOX(us) ?? 'Yes'", "#: A.PRG:1", "#: A.PRG:3",
            "msgctxt \"A.PRG\"", "msgid \"Yes\"", "msgstr \"\"", ""},
           "\n")},
    {"AddHasNoEffect",
     Lines({"x = 1", "  ? 'Hello'  && VOX(us)", "* ? 'Hallo'  && VOX(de)"}),
     {"A.PRG", "/ADD", "VOX(de)", "/PO"},
     Lines({"#. VOX(us) ? 'Hello'", "#: A.PRG:2", "msgctxt \"A.PRG\"", "msgid \"Hello\"",
            "msgstr \"Hallo\"", ""},
           "\n")},
    {"NewKeepsAGroupOfOneLine",
     Lines({"  ? 'Hallo'  && VOX(de)", "  ? 'World'  && VOX(us)", "* ? 'Welt'  && VOX(de)"}),
     {"/NEW", "A.PRG", "VOX(de)", "/PO"},
     Lines({"#. VOX(de) ? 'Hallo'", "#: A.PRG:1", "msgctxt \"A.PRG\"", "msgid \"Hallo\"",
            "msgstr \"\"", ""},
           "\n")},
    {"ATranslationWithOtherStringsIsNoTranslation",
     Lines({"  ? 'a' + 'b'  && VOX(us)", "* ? 'x'  && VOX(it)"}),
     {"A.PRG", "VOX(it)", "/PO"},
     Lines({"#. VOX(us) ? 'a' + 'b'", "#: A.PRG:1", "msgctxt \"A.PRG\"", "msgid \"a\"",
            "msgstr \"\"", "", "#. VOX(us) ? 'a' + 'b'", "#: A.PRG:1", "msgctxt \"A.PRG\"",
            "msgid \"b\"", "msgstr \"\"", ""},
           "\n")},
    {"ATextTwiceInALineIsOnePlace",
     Lines({"  ? 'No' + 'No'  && VOX(us)", "  ? 'No'  && VOX(us)"}),
     {"A.PRG", "VOX(it)", "/PO"},
     Lines({"#. VOX(us) ? 'No' + 'No'", "#. VOX(us) ? 'No'", "#: A.PRG:1", "#: A.PRG:2",
            "msgctxt \"A.PRG\"", "msgid \"No\"", "msgstr \"\"", ""},
           "\n")},
    {"NewLeavesOutWhatIsTranslated",
     Lines({"  ? 'Hello'  && VOX(us)", "* ? 'Hallo'  && VOX(de)", "  ? 'World'  && VOX(us)"}),
     {"/NEW", "A.PRG", "VOX(de)", "/PO"},
     Lines({"#. VOX(us) ? 'World'", "#: A.PRG:3", "msgctxt \"A.PRG\"", "msgid \"World\"",
            "msgstr \"\"", ""},
           "\n")},
    {"TheMainLineIsTheUsLineWhereverItStands",
     Lines({"  ? 'Hallo'  && VOX(de)", "* ? 'Hello'  && VOX(us)"}),
     {"A.PRG", "VOX(de)", "+po"},
     Lines({"#. VOX(us) ? 'Hello'", "#: A.PRG:2", "msgctxt \"A.PRG\"", "msgid \"Hello\"",
            "msgstr \"Hallo\"", ""},
           "\n")},
    {"EscapesAndTheCodePage",
     Lines({"  ? 'a \"b\" \\ c\tStra\xE1"
            "e'  && VOX(us)"}),
     {"A.PRG", "VOX(it)", "-PO", "/UTF8"},
     Lines({"#. VOX(us) ? 'a \"b\" \\ c\tStra\xC3\x9F"
            "e'",
            "#: A.PRG:1", "msgctxt \"A.PRG\"",
            "msgid \"a \\\"b\\\" \\\\ c\\tStra\xC3\x9F"
            "e\"",
            "msgstr \"\"", ""},
           "\n")},
    {"ALongLineEndsTheFileAfterTheEntriesBeforeIt",
     Lines({"  ? 'Hello'  && VOX(us)", "* " + std::string(208, 'x'), "  ? 'World'  && VOX(us)"}),
     {"A.PRG", "VOX(it)", "/PO"},
     Lines({"#. VOX(us) ? 'Hello'", "#: A.PRG:1", "msgctxt \"A.PRG\"", "msgid \"Hello\"",
            "msgstr \"\"", ""},
           "\n"),
     1,
     "VOXrep: A.PRG: line 2: 210 characters or more, the rest of the file was not read\n"},
    {"AByteThePageLeavesUndefinedIsReported",
     Lines({"? 'a\x81'  && VOX(us)"}),
     {"A.PRG", "VOX(it)", "/CP=1252", "/PO"},
     Lines({"#. VOX(us) ? 'a\xEF\xBF\xBD'", "#: A.PRG:1", "msgctxt \"A.PRG\"",
            "msgid \"a\xEF\xBF\xBD\"", "msgstr \"\"", ""},
           "\n"),
     1,
     "VOXrep: A.PRG: holds bytes that code page 1252 does not define, written as U+FFFD\n"},
    {"AnUntaggedStringLineIsItsGroupsMainLine",
     Lines({"? 'plain'"}),
     {"A.PRG", "VOX(it)", "/PO"},
     Lines({"#. VOX(us) ? 'plain'", "#: A.PRG:1", "msgctxt \"A.PRG\"", "msgid \"plain\"",
            "msgstr \"\"", ""},
           "\n")},
};

// The parameterized tests run as suite Cases/PoRep. The plain TEST(PoRep, ...) cases further down
// form the separate suite PoRep and do not use this fixture.
class PoRep : public ::testing::TestWithParam<PoCase> {};

TEST_P(PoRep, PoFileByteForByte) {
  const PoCase& c = GetParam();
  TempDir dir;
  dir.Write("A.PRG", c.source);
  // Standard output goes to a file, so the PO text and the messages are captured apart and each
  // can be compared as a whole.
  const RunResult r = RunIn(VOXREP_PATH, c.args, dir, StdoutKind::kFile);
  EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
  EXPECT_EQ(r.err, c.err);
  std::string language;
  // Takes the text between "VOX(" and the closing parenthesis: "VOX(de)" has 7 characters, so
  // substr(4, 2) gives "de". Switches such as /PO or /ADD do not match the prefix and are passed
  // by.
  for (const std::string& a : c.args)
    if (a.starts_with("VOX(")) language = a.substr(4, a.size() - 5);
  EXPECT_EQ(r.out, Header("A.PRG", language) + c.entries);
  EXPECT_EQ(dir.Read("A.PRG"), c.source);  // only read
  // GNU msgfmt takes every file written, without a word.
  const std::string msgfmt = test::GettextTool("msgfmt");
  // Without msgfmt the case still counts as passed, since the bytes have been compared by now.
  if (msgfmt.empty()) return;
  dir.Write("out.po", r.out);
  // The compiled catalogue is thrown away; what matters is the exit code and the empty standard
  // error, where msgfmt puts its warnings.
  const RunResult check = RunIn(msgfmt, {"--check", "-o", "/dev/null", "out.po"}, dir);
  EXPECT_EQ(check.exit_code, 0) << check.err;
  EXPECT_EQ(check.err, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, PoRep, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PoCase>& param_info) {
                           // gtest appends this to Cases/PoRep.PoFileByteForByte/, so a single
                           // case can be picked with --gtest_filter.
                           return param_info.param.name;
                         });

// The directory is empty, so the wildcard matches nothing. That is no error, and the header is
// held back as well, leaving the output empty.
TEST(PoRep, NoSourceNoHeader) {
  TempDir dir;
  const RunResult r = RunIn(VOXREP_PATH, {"*.PRG", "VOX(it)", "/PO"}, dir, StdoutKind::kFile);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "");
}

TEST(PoRep, ANameThatIsNotUtf8IsRefused) {
  VOX_SKIP_ON_WINDOWS("a Windows name is UTF-16, converted to the OEM code page");
  TempDir dir;
  // E9 opens a three-byte sequence in UTF-8, and the "." after it cannot continue one, so the name
  // is invalid.
  dir.Write("B\xE9.PRG", Lines({"? 'x'  && VOX(us)"}));
  const RunResult r = RunIn(VOXREP_PATH, {"*.PRG", "VOX(it)", "/PO"}, dir, StdoutKind::kFile);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "VOXrep: B\xE9.PRG: name is not UTF-8 and cannot stand in a PO file\n");
  // The wildcard did match a file, so unlike in the case without a source the header is written,
  // with no entry after it. The refused name appears in the message with its raw byte.
  EXPECT_EQ(r.out, Header("*.PRG", "it"));
}

// The example project's PO file passes msgfmt's checks without a word.
TEST(PoRep, MsgfmtChecksTheExamplesPoFile) {
  // Also declares msgfmt, the program run further down.
  VOX_NEED_GETTEXT_TOOL(msgfmt, "msgfmt");
  TempDir dir;
  for (const char* name : {"CUSTEDIT.PRG", "MAIN.PRG", "MESSAGES.CH", "REPORTS.PRG"})
    dir.Write(name, test::ReadFile(std::string(VOX_SOURCE_DIR) + "/examples/" + name));
  const RunResult rep =
      RunIn(VOXREP_PATH, {"*.PRG", "*.CH", "VOX(de)", "/PO"}, dir, StdoutKind::kFile);
  // Fatal, because after a failed extraction the msgfmt results would say nothing useful.
  ASSERT_EQ(rep.exit_code, 0) << rep.err;
  dir.Write("de.po", rep.out);
  // --statistics makes msgfmt print its counts on standard error, so that stream is not empty here
  // as it is in the cases above. The counts come from the files in examples/, and a text added or
  // translated there changes the expected line.
  const RunResult check =
      RunIn(msgfmt, {"--check", "--statistics", "-o", "/dev/null", "de.po"}, dir);
  EXPECT_EQ(check.exit_code, 0) << check.err;
  // The German lines of the example are its translations already, but for
  // three that are the English ones: a copy is no translation.
  EXPECT_EQ(check.err, "29 translated messages, 3 untranslated messages.\n");
}

}  // namespace
}  // namespace vox
