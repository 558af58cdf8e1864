// The PO reader and writer: what the reader takes and refuses, and that
// the writer's entries read back as they were.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "gettext_tools.h"
#include "po_reader.h"
#include "po_writer.h"
#include "run_process.h"
#include "temp_dir.h"

namespace vox {
namespace {

// An entry as the cases below state it: context ("" for none, "-" before
// a context of its own), id, translation, flags.
struct Want {
  // The marker keeps an empty context apart from none: "-" alone expects has_context set and an
  // empty context, while "" expects has_context unset. The Cases test cuts the "-" off before
  // comparing, so "-A.PRG" stands for the context A.PRG.
  std::string context;
  std::string id;
  std::string translation;
  bool fuzzy = false;
  bool plural = false;
  uint64_t line = 0;
};

// One PO text and what reading it must give. Both the Cases test and the comparison with msgfmt
// run over the same table, so a case added there is held against both.
struct ReadCase {
  std::string_view what;
  std::string_view text;
  // Compared in file order and by count. For a refused text it stays empty and is not looked at.
  std::vector<Want> entries;
  uint64_t failure_line = 0;  // 0: read without fault
  // Compared as a whole string, and only where failure_line is not 0.
  std::string_view reason = {};
  // Looked at only by the comparison with msgfmt; the KOI8-R case sets it.
  bool stricter_than_msgfmt = false;  // refused here, taken by msgfmt
};

// A header entry that names `charset`, and what it reads as.
#define VOX_PO_HEADER(charset) \
  "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=" charset "\\n\"\n\n"
// The header expected after a text in a code page was converted: the charset it names becomes
// UTF-8 along with the bytes. Headers naming utf-8 or CHARSET keep their own spelling and so are
// written out in their cases. This must stay defined above kReadCases, which copies it while being
// initialised.
const Want kUtf8Header = {"", "", "Content-Type: text/plain; charset=UTF-8\n"};

const ReadCase kReadCases[] = {
    {"one entry with a context",
     "msgctxt \"A.PRG\"\nmsgid \"Hello\"\nmsgstr \"Ciao\"\n",
     {{"-A.PRG", "Hello", "Ciao", false, false, 1}}},
    {"the header entry",
     "msgid \"\"\nmsgstr \"Language: it\\n\"\n",
     {{"", "", "Language: it\n", false, false, 1}}},
    {"escapes",
     R"(msgid "a\"b\\c\nd\te\101\x42\r\a")"
     "\nmsgstr \"\"\n",
     {{"", "a\"b\\c\nd\teAB\r\a", ""}}},
    {"continued strings, as an editor reflows them",
     "msgid \"\"\n\"Hel\"\n  \"lo\"\nmsgstr \"Ci\"\n\"ao\"\n",
     {{"", "Hello", "Ciao"}}},
    {"keywords and strings anywhere on their lines",
     "  msgid   \"a\"\tmsgstr \"b\" msgid\"c\"msgstr\"d\"\n",
     {{"", "a", "b"}, {"", "c", "d"}}},
    {"CR LF line ends", "msgid \"a\"\r\nmsgstr \"b\"\r\n", {{"", "a", "b"}}},
    {"fuzzy among other flags",
     "#, c-format, fuzzy\n#| msgid \"old\"\nmsgid \"a\"\nmsgstr \"b\"\n\n#, no-fuzzy\nmsgid "
     "\"c\"\nmsgstr \"d\"\n",
     {{"", "a", "b", true, false, 3}, {"", "c", "d", false, false, 7}}},
    {"obsolete entries left out",
     "#~ msgid \"old\"\n#~ msgstr \"alt\"\n\n#~| msgid \"older\"\n#~ msgctxt \"X\"\n#~ msgid "
     "\"o\"\n#~ msgstr \"p\"\nmsgid \"a\"\nmsgstr \"b\"\n",
     {{"", "a", "b", false, false, 8}}},
    {"a plural entry, its first form taken",
     "msgid \"file\"\nmsgid_plural \"files\"\nmsgstr[0] \"Datei\"\nmsgstr[1] \"Dateien\"\n",
     {{"", "file", "Datei", false, true}}},
    {"comments only", "# nothing\n#. here\n", {}},
    {"empty", "", {}},
    {"the same text in two contexts",
     "msgctxt \"A\"\nmsgid \"a\"\nmsgstr \"\"\nmsgctxt \"B\"\nmsgid \"a\"\nmsgstr \"\"\n",
     {{"-A", "a", ""}, {"-B", "a", ""}}},
    {"an empty context is a context",
     "msgctxt \"\"\nmsgid \"a\"\nmsgstr \"\"\nmsgid \"a\"\nmsgstr \"\"\n",
     {{"-", "a", ""}, {"", "a", ""}}},

    {"an unknown escape", "msgid \"a\\q\"\nmsgstr \"\"\n", {}, 1, "invalid control sequence"},
    {"a string left open", "msgid \"a\nmsgstr \"\"\n", {}, 1, "end of line within string"},
    {"a backslash at the end of the line",
     "msgid \"a\\\nmsgstr \"\"\n",
     {},
     1,
     "end of line within string"},
    {"no msgstr", "msgid \"a\"\n", {}, 1, "missing 'msgstr' section"},
    {"a comment inside an entry",
     "msgid \"a\"\n# c\nmsgstr \"b\"\n",
     {},
     1,
     "missing 'msgstr' section"},
    {"a string before any keyword", "\"a\"\nmsgid \"a\"\nmsgstr \"\"\n", {}, 1, "syntax error"},
    {"msgstr before msgid", "msgstr \"b\"\nmsgid \"a\"\n", {}, 1, "syntax error"},
    {"an unknown keyword",
     "msgid \"a\"\nmsgstr \"b\"\nmsgfoo \"c\"\n",
     {},
     3,
     "keyword \"msgfoo\" unknown"},
    {"a keyword without its string", "msgid\nmsgstr \"b\"\n", {}, 2, "syntax error"},
    {"two contexts",
     "msgctxt \"x\"\nmsgctxt \"y\"\nmsgid \"a\"\nmsgstr \"\"\n",
     {},
     2,
     "syntax error"},
    {"a duplicate",
     "msgid \"a\"\nmsgstr \"b\"\nmsgid \"a\"\nmsgstr \"c\"\n",
     {},
     3,
     "duplicate message definition"},
    {"a duplicate of an obsolete entry",
     "#~ msgid \"a\"\n#~ msgstr \"b\"\nmsgid \"a\"\nmsgstr \"c\"\n",
     {},
     3,
     "duplicate message definition"},
    {"obsolete and active lines in one entry",
     "msgid \"a\"\n#~ msgstr \"b\"\n",
     {},
     2,
     "inconsistent use of #~"},
    {"msgstr[0] without msgid_plural",
     "msgid \"a\"\nmsgstr[0] \"b\"\n",
     {},
     1,
     "missing 'msgid_plural' section"},
    {"a byte-order mark", "\xEF\xBB\xBFmsgid \"a\"\nmsgstr \"b\"\n", {}, 1, "syntax error"},
    {"bytes that are not UTF-8",
     "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\nmsgid \"a\"\nmsgstr "
     "\"\xE9t\xE9\"\n",
     {},
     5,
     "bytes that are not UTF-8"},
    {"a charset of a code page, converted",
     VOX_PO_HEADER("ISO-8859-1") "msgid \"caf\xE9\"\nmsgstr \"\xE9t\xE9 \\351\"\n",
     {kUtf8Header, {"", "caf\xC3\xA9", "\xC3\xA9t\xC3\xA9 \xC3\xA9", false, false, 4}}},
    {"a code page under its Windows name",
     VOX_PO_HEADER("CP1252") "msgid \"a\"\nmsgstr \"\x80\"\n",
     {kUtf8Header, {"", "a", "\xE2\x82\xAC"}}},
    {"a code page's name in another case and spelling",
     VOX_PO_HEADER("iso_8859-15") "msgid \"a\"\nmsgstr \"\xA4\"\n",
     {kUtf8Header, {"", "a", "\xE2\x82\xAC"}}},
    {"a DOS code page",
     VOX_PO_HEADER("CP850") "msgid \"a\"\nmsgstr \"\x81\"\n",
     {kUtf8Header, {"", "a", "\xC3\xBC"}}},
    {"UTF-8 in lower case",
     VOX_PO_HEADER("utf-8") "msgid \"a\"\nmsgstr \"\xC3\xA9\"\n",
     {{"", "", "Content-Type: text/plain; charset=utf-8\n"}, {"", "a", "\xC3\xA9"}}},
    {"a template's placeholder charset",
     VOX_PO_HEADER("CHARSET") "msgid \"a\"\nmsgstr \"\"\n",
     {{"", "", "Content-Type: text/plain; charset=CHARSET\n"}, {"", "a", ""}}},
    {"a byte that the charset does not define",
     VOX_PO_HEADER("CP1252") "msgid \"a\"\nmsgstr \"\x81\"\n",
     {},
     4,
     "byte 81h is no character of charset CP1252"},
    {"a charset of no code page",
     VOX_PO_HEADER("KOI8-R") "msgid \"a\"\nmsgstr \"\xC1\"\n",
     {},
     1,
     "charset KOI8-R unknown, convert the file with msgconv -t UTF-8",
     true},
    {"a comment after a string",
     "msgid \"a\" # x\nmsgstr \"b\"\n",
     {},
     1,
     "missing 'msgstr' section"},
};

TEST(PoReader, Cases) {
  for (const ReadCase& c : kReadCases) {
    std::vector<PoEntry> entries;
    const PoReadFailure failure = ReadPo(c.text, &entries);
    // Checked for every case: an expected 0 makes this the test that the text was taken, and the
    // reason is printed if it was not.
    EXPECT_EQ(failure.line, c.failure_line) << c.what << ": " << failure.reason;
    // After a refusal only the line and the reason count; what ReadPo left in entries is not
    // tested.
    if (c.failure_line != 0) {
      EXPECT_EQ(failure.reason, c.reason) << c.what;
      continue;
    }
    // The loop indexes both vectors with the same i, so a differing count has to end the test
    // here.
    ASSERT_EQ(entries.size(), c.entries.size()) << c.what;
    for (size_t i = 0; i < entries.size(); ++i) {
      const Want& w = c.entries[i];
      const PoEntry& e = entries[i];
      EXPECT_EQ(e.has_context, w.context.starts_with("-")) << c.what << " #" << i;
      // Without the marker w.context is empty, so an entry without a context must also leave its
      // context string empty.
      EXPECT_EQ(e.context, w.context.starts_with("-") ? w.context.substr(1) : w.context)
          << c.what << " #" << i;
      EXPECT_EQ(e.id, w.id) << c.what << " #" << i;
      EXPECT_EQ(e.translation, w.translation) << c.what << " #" << i;
      EXPECT_EQ(e.fuzzy, w.fuzzy) << c.what << " #" << i;
      EXPECT_EQ(e.plural, w.plural) << c.what << " #" << i;
      if (w.line != 0) {
        EXPECT_EQ(e.line, w.line) << c.what << " #" << i;
      }
    }
  }
}

// GNU msgfmt, the reference: every case it takes, the reader takes, and
// every case it refuses, the reader refuses.
TEST(PoReader, SameVerdictsAsMsgfmt) {
  // The name msgfmt passed to RunIn below comes from this macro.
  VOX_NEED_GETTEXT_TOOL(msgfmt, "msgfmt");
  test::TempDir dir;
  for (const ReadCase& c : kReadCases) {
    dir.Write("case.po", c.text);
    // The compiled catalogue is thrown away; only the exit code matters, and the error text serves
    // the failure message.
    const test::RunResult run = test::RunIn(msgfmt, {"-o", "/dev/null", "case.po"}, dir);
    std::vector<PoEntry> entries;
    const PoReadFailure failure = ReadPo(c.text, &entries);
    EXPECT_EQ(failure.line == 0 || c.stricter_than_msgfmt, run.exit_code == 0)
        << c.what << ": msgfmt says " << run.err << "the reader says " << failure.line << ": "
        << failure.reason;
  }
}

TEST(PoReader, HeaderFields) {
  const std::string header =
      "Project-Id-Version: VOX\nlanguage:  it \nContent-Type: text/plain; charset=UTF-8\n";
  // The header spells the field in lower case and puts blanks around the value: names match in any
  // case, and the value comes back trimmed.
  EXPECT_EQ(PoHeaderField(header, "Language"), "it");
  EXPECT_EQ(PoHeaderField(header, "Content-Type"), "text/plain; charset=UTF-8");
  // A field that is absent reads as an empty string.
  EXPECT_EQ(PoHeaderField(header, "X-Source-Language"), "");
  // The whole name up to the colon has to match, not just its beginning.
  EXPECT_EQ(PoHeaderField("Languages: x\n", "Language"), "");

  // The charset is taken from the Content-Type field alone, so one named in X-Note does not count,
  // even when no Content-Type follows. The parameter's name matches in any case, and its value
  // ends before a semicolon: "Charset=ISO-8859-1; x" gives ISO-8859-1.
  const struct {
    std::string_view header;
    std::string_view charset;
  } charsets[] = {
      {header, "UTF-8"},
      {"content-type: text/plain; Charset=ISO-8859-1; x\n", "ISO-8859-1"},
      {"Content-Type: text/plain\n", ""},
      {"X-Note: charset=CP1252\nContent-Type: text/plain; charset=CP850\n", "CP850"},
      {"X-Note: charset=CP1252\n", ""},
      {"", ""},
  };
  for (const auto& c : charsets) EXPECT_EQ(PoCharset(c.header), c.charset) << c.header;
}

// Control bytes without a short escape become three octal digits, 1Ah giving \032. Valid UTF-8
// stays as it is, while bytes that form no character are escaped one by one: FFh and a C3h with
// nothing after it give \377\303.
TEST(PoWriter, Quoting) {
  const struct {
    // A view with an explicit length can carry the zero byte of one case, where a plain C string
    // would end.
    std::string_view text;
    std::string_view quoted;
  } cases[] = {
      {"plain", "\"plain\""},
      {"it's \"so\"", "\"it's \\\"so\\\"\""},
      {"a\\b", "\"a\\\\b\""},
      {"tab\there", "\"tab\\there\""},
      {"line\nend\r", "\"line\\nend\\r\""},
      {std::string_view("\x1A\0\x7F", 3), "\"\\032\\000\\177\""},
      {"Stra\xC3\x9F"
       "e",
       "\"Stra\xC3\x9F"
       "e\""},
      {"\xFF\xC3", "\"\\377\\303\""},
  };
  for (const auto& c : cases) EXPECT_EQ(PoQuoted(c.text), c.quoted) << c.text;
}

TEST(PoWriter, EntriesReadBack) {
  std::vector<PoEntry> written(3);
  // This entry is never passed to AppendPoEntry. It states what the header written by
  // AppendPoHeader must read back as: each field as name, colon, blank, value and line end, in the
  // order given.
  written[0].translation = "Language: it\nContent-Type: text/plain; charset=UTF-8\n";
  written[1].has_context = true;
  written[1].context = "MAIN.PRG";
  written[1].id = "Say \"hello\"\tto 'all'\\";
  written[1].translation = "x";
  written[1].fuzzy = true;
  // Comments and references are not compared after reading; the searches in the written text at
  // the end check them.
  written[1].comments = {"VOX(us)    ? 'a'", "two\nlines"};
  written[1].references = {"MAIN.PRG:3", "MAIN.PRG:9"};
  written[2].has_context = true;
  written[2].context = "SUB/A B.PRG";
  // The id starts with a control byte, which has to survive being written and read. The
  // translation is left empty, as for a text not yet translated.
  written[2].id = std::string("\x01 ctl", 5);

  std::string text;
  AppendPoHeader({{"Language", "it"}, {"Content-Type", "text/plain; charset=UTF-8"}}, &text);
  // Starts at 1 because the header already stands in the text as entry 0, which keeps the indexes
  // of read and written in step.
  for (size_t i = 1; i < written.size(); ++i) AppendPoEntry(written[i], &text);
  std::vector<PoEntry> read;
  const PoReadFailure failure = ReadPo(text, &read);
  ASSERT_FALSE(failure) << failure.line << ": " << failure.reason << "\n" << text;
  // Guards the indexing below, and prints the whole text since a wrong count says little by
  // itself.
  ASSERT_EQ(read.size(), written.size()) << text;
  for (size_t i = 0; i < read.size(); ++i) {
    EXPECT_EQ(read[i].has_context, written[i].has_context) << i;
    EXPECT_EQ(read[i].context, written[i].context) << i;
    EXPECT_EQ(read[i].id, written[i].id) << i;
    EXPECT_EQ(read[i].translation, written[i].translation) << i;
    EXPECT_EQ(read[i].fuzzy, written[i].fuzzy) << i;
  }
  // A comment's line end would start a line that is no comment.
  EXPECT_NE(text.find("#. two lines\n"), std::string::npos) << text;
  // One search fixes the order as well as the content: a line for each reference, then the flags,
  // then the context, with nothing between them.
  EXPECT_NE(text.find("#: MAIN.PRG:3\n#: MAIN.PRG:9\n#, fuzzy\nmsgctxt \"MAIN.PRG\"\n"),
            std::string::npos)
      << text;
}

}  // namespace
}  // namespace vox
