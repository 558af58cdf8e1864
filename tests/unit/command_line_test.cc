/*
 * Gives ParseCommandLine lists of parameters and checks three things: the outcome, the fields of
 * the CommandLine it fills, and the exact bytes it writes to the console. Most tests go through
 * Parse, which makes a new console and CommandLine for each call, so no case sees what another
 * left behind. The last test calls the parser directly and takes the accepted tag further: it
 * writes the tag into source lines and has SplitSourceLine read it back. The tests share no state
 * and can run in any order.
 */
#include "command_line.h"

#include <gtest/gtest.h>

#include "line_group.h"
#include "memory_output.h"
#include "source_line.h"
#include "text.h"

namespace vox {
namespace {

// What one call gave: the returned outcome, the parsed line, and the text written to the console.
struct Parsed {
  ParseOutcome outcome;
  CommandLine line;
  std::string console;
};

Parsed Parse(std::vector<std::string> args) {
  // With kLf a line end arrives as a bare "\n", which the expected messages below rely on.
  test::MemoryOutput console(LineEnd::kLf);
  Parsed p;
  p.outcome = ParseCommandLine(args, console, &p.line);
  p.console = console.Contents();
  return p;
}

TEST(ParseCommandLine, LanguageParameters) {
  // The code is lower-cased by code page 437, where \x8E and \x84 are the two cases of one letter.
  // Text after the ")" is dropped, the last language parameter holds, and without one the tag is
  // VOX(us). The literals are split because a B or b right after the escape would be read as
  // another hex digit.
  const struct {
    std::vector<std::string> args;
    const char* tag;
  } cases[] = {
      {{"vox(De)"}, "VOX(de)"},
      {{"VOX(\x8E"
        "B)"},
       "VOX(\x84"
       "b)"},
      {{"VOX(de)xyz"}, "VOX(de)"},
      {{"VOX(de)", "VOX(fr)"}, "VOX(fr)"},
      {{"*.prg"}, "VOX(us)"},
      {{"/add"}, "VOX(us)"},
      {{"VOX(abcdefghijkl)"}, "VOX(abcdefghijkl)"},  // 12 characters: the longest accepted
  };
  for (const auto& c : cases) {
    Parsed p = Parse(c.args);
    EXPECT_EQ(p.outcome, ParseOutcome::kRun) << c.args[0];
    EXPECT_EQ(p.line.tag, c.tag) << c.args[0];
    EXPECT_EQ(p.console, "");
  }
}

TEST(ParseCommandLine, PatternsKeepTheirSpellingAndOrder) {
  // The language parameter is taken out of the list, while "/X", which is no known switch, stays
  // in it as a pattern.
  Parsed p = Parse({"*.prg", "VOX(de)", "Src/*.Ch", "/X"});
  ASSERT_EQ(p.outcome, ParseOutcome::kRun);
  EXPECT_EQ(p.line.patterns, (std::vector<std::string>{"*.prg", "Src/*.Ch", "/X"}));
  EXPECT_EQ(p.line.tag, "VOX(de)");
  EXPECT_FALSE(p.line.add_flag);
  EXPECT_FALSE(p.line.new_flag);
}

TEST(ParseCommandLine, Switches) {
  // A switch may start with "/", "+" or "-", and its letters may have any case. It is not kept as
  // a pattern.
  for (const char* s : {"/ADD", "+add", "-Add"}) {
    Parsed p = Parse({s});
    EXPECT_EQ(p.outcome, ParseOutcome::kRun);
    EXPECT_TRUE(p.line.add_flag) << s;
    EXPECT_FALSE(p.line.new_flag) << s;
    EXPECT_TRUE(p.line.patterns.empty());
  }
  for (const char* s : {"/NEW", "+New", "-new"}) {
    Parsed p = Parse({s});
    EXPECT_TRUE(p.line.new_flag) << s;
    EXPECT_FALSE(p.line.add_flag) << s;
  }
}

TEST(ParseCommandLine, CodePageAndUtf8Switches) {
  // The page is given by number, or with "iso" before it, which the name found does not repeat:
  // "iso8859-15" gives "8859-15". Without a switch the page is 437.
  const struct {
    std::vector<std::string> args;
    const char* page;
    bool utf8;
  } cases[] = {
      {{"*.prg"}, "437", false},
      {{"/CP=850", "*.prg"}, "850", false},
      {{"+cp=1252"}, "1252", false},
      {{"-Cp=iso8859-15", "/utf8"}, "8859-15", true},
      {{"/CP=852", "/CP=866"}, "866", false},  // the last one holds
      {{"+UTF8"}, "437", true},
      {{"-utf-8"}, "437", true},
  };
  for (const auto& c : cases) {
    Parsed p = Parse(c.args);
    // Stops the test on a wrong outcome, before `code_page` is dereferenced.
    ASSERT_EQ(p.outcome, ParseOutcome::kRun) << c.args[0];
    EXPECT_EQ(p.line.code_page->name, c.page) << c.args[0];
    EXPECT_EQ(p.line.utf8, c.utf8) << c.args[0];
    EXPECT_EQ(p.console, "");
  }
  // Names that only look like the switches stay patterns.
  Parsed names = Parse({"cp=850", "/CP", "/UTF", "UTF8"});
  ASSERT_EQ(names.outcome, ParseOutcome::kRun);
  EXPECT_EQ(names.line.patterns.size(), 4u);
  EXPECT_EQ(names.line.code_page->name, "437");
  EXPECT_FALSE(names.line.utf8);
}

TEST(ParseCommandLine, AnUnknownCodePageIsACommandLineError) {
  // In turn: no name, an unknown number, a "cp" prefix, which is not accepted, and a trailing
  // blank, which is not trimmed. The valid language parameter after it does not rescue the call.
  for (const char* bad : {"/CP=", "/CP=999", "-cp=cp850", "+CP=850 "}) {
    Parsed p = Parse({"*.prg", bad, "VOX(de)"});
    EXPECT_EQ(p.outcome, ParseOutcome::kError) << bad;
    // This message ends with a line end; the one for a bad language parameter does not.
    EXPECT_EQ(p.console, std::string(kCodePageError) + "\n") << bad;
  }
}

TEST(ParseCommandLine, UsageWithoutMessage) {
  // No parameters at all ask for the usage too, and a help switch counts even after several
  // patterns. The parser itself prints nothing here; the outcome alone tells the caller.
  const std::vector<std::vector<std::string>> cases = {
      {}, {"-h"}, {"/H"}, {"-?"}, {"*.PRG", "/?"}, {"a", "b", "c", "/?"}};
  for (const auto& args : cases) {
    Parsed p = Parse(args);
    EXPECT_EQ(p.outcome, ParseOutcome::kUsage) << args.size();
    EXPECT_EQ(p.console, "");
  }
}

TEST(ParseCommandLine, HelpAndVersionSwitches) {
  // The long switches need exactly two dashes and the whole word, in any case, and may stand
  // between other parameters.
  const struct {
    std::vector<std::string> args;
    ParseOutcome outcome;
  } cases[] = {
      {{"--help"}, ParseOutcome::kHelp},
      {{"*.PRG", "--Help", "VOX(de)"}, ParseOutcome::kHelp},
      {{"--version"}, ParseOutcome::kVersion},
      {{"VOX(de)", "--VERSION"}, ParseOutcome::kVersion},
      // The first deciding parameter wins.
      {{"--help", "--version"}, ParseOutcome::kHelp},
      {{"--version", "-h"}, ParseOutcome::kVersion},
      {{"/?", "--version"}, ParseOutcome::kUsage},
      {{"VOX()", "--help"}, ParseOutcome::kError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    Parsed p = Parse(c.args);
    EXPECT_EQ(p.outcome, c.outcome);
    EXPECT_EQ(p.console, c.outcome == ParseOutcome::kError ? std::string(kLanguageError) : "");
  }
  // Near misses stay names.
  Parsed p = Parse({"-help", "--h", "--versions", "--"});
  EXPECT_EQ(p.outcome, ParseOutcome::kRun);
  EXPECT_EQ(p.line.patterns, (std::vector<std::string>{"-help", "--h", "--versions", "--"}));
}

TEST(ParseCommandLine, ManyParametersAreNoError) {
  std::vector<std::string> args;
  for (int i = 0; i < 1000; ++i) args.push_back("f" + std::to_string(i) + ".prg");
  Parsed p = Parse(args);
  EXPECT_EQ(p.outcome, ParseOutcome::kRun);
  // Each name must arrive: neither a limit nor an error may cut the list short.
  EXPECT_EQ(p.line.patterns.size(), 1000u);
}

TEST(ParseCommandLine, BadLanguageParameterWritesMessageWithoutLineEnd) {
  // A parameter that starts with "VOX(" and has no ")" is an error, not a file name. The longest
  // code accepted has 12 characters, so the 13 in the last case fail.
  const std::vector<std::vector<std::string>> cases = {
      {"VOX()"},
      {"VOX("},
      {"vox(DE"},
      {"VOX()", "*.PRG"},
      {"*.PRG", "VOX()"},
      {"VOX()", "/?"},         // the help switch after it is not looked at
      {"VOX(abcdefghijklm)"},  // 13 characters could not be read back
  };
  for (const auto& args : cases) {
    Parsed p = Parse(args);
    EXPECT_EQ(p.outcome, ParseOutcome::kError) << args[0];
    // The text is spelled out here, so a change to the wording of kLanguageError fails this test.
    EXPECT_EQ(p.console, "VOX(): ERROR in language parameter");
  }
}

TEST(ParseCommandLine, ArbitraryBytesDoNotBreakIt) {
  std::string all;
  // Starts at 1, since a zero byte would end a parameter on a real command line.
  for (int i = 1; i < 256; ++i) all.push_back(static_cast<char>(i));
  Parsed p = Parse({all, std::string(100000, 'x'), "VOX(" + std::string(1, '\xFF') + ")"});
  EXPECT_EQ(p.outcome, ParseOutcome::kRun);
  EXPECT_EQ(p.line.tag, "VOX(\xFF)");
  // The string of all bytes starts with \x01 and so looks like no switch; it and the 100000
  // letters are the two patterns. The third parameter became the tag, its \xFF unchanged by the
  // lower-casing.
  EXPECT_EQ(p.line.patterns.size(), 2u);
}

// A language parameter is accepted only when its tag, written into a line
// after the separator, is read back from that line: the code may hold no
// "&&" (the annotation is taken from the last "&&" of a line) and no line
// end (it would split the line it is written into).
TEST(ParseCommandLine, LanguageCodeMustReadBackFromAWrittenLine) {
  // A single "&" is harmless even at either end of the code, because "(" or ")" stands next to it
  // and no pair can form.
  const struct {
    std::string param;
    bool accepted;
  } cases[] = {
      {"VOX(a&&b)", false},     {"VOX(&&)", false},
      {"VOX(de&&)", false},     {"VOX(de\r)", false},
      {"VOX(\rde)", false},     {"VOX(d\ne)", false},
      {"VOX(ab\xfd\r)", false}, {"VOX(a&b)", true},
      {"VOX(&)", true},         {"VOX(de&)", true},
      {"VOX(&de)", true},       {"VOX(&a&b&c&d&e)", true},  // 12 characters, no two "&" in a row
      {"VOX(d\te)", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.param);
    test::MemoryOutput console(LineEnd::kLf);
    CommandLine line;
    const ParseOutcome outcome = ParseCommandLine({"a.prg", c.param}, console, &line);
    if (!c.accepted) {
      EXPECT_EQ(outcome, ParseOutcome::kError);
      EXPECT_EQ(console.Contents(), kLanguageError);
      continue;
    }
    ASSERT_EQ(outcome, ParseOutcome::kRun);
    EXPECT_EQ(console.Contents(), "");
    // Three shapes of code before the annotation: plain, commented out with "*", and with blanks
    // around it. The tag read back must be the same for each.
    for (const std::string code : {"? 'x'", "*? 'x'", " ? 'x' "}) {
      const std::string written = code + std::string(kSeparator) + line.tag;
      std::string read_code;
      bool commented = false;
      LanguageTag read_tag;
      SplitSourceLine(written, &read_code, &commented, &read_tag);
      EXPECT_EQ(read_tag, line.tag) << written;
    }
  }
}

}  // namespace
}  // namespace vox
