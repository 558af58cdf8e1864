// The sources' code page (/CP=) and UTF-8: VOXrep and VOXclean write their
// result in UTF-8 with /UTF8, converted from the code page, and leave names
// as they are; VOXswap moves bytes whatever the page. Each expectation is
// spelled out in bytes here, apart from the program's tables.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "lines.h"
#include "run_process.h"
#include "skip_on_windows.h"
#include "temp_dir.h"

namespace vox {
namespace {

using testing::Lines;
using testing::RunIn;
using testing::RunResult;
using testing::StdoutKind;
using testing::TempDir;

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

// The same text in UTF-8, by hand: the bytes above 7Fh that the fixtures use.
std::string Utf8Of437(const std::string& text) {
  const std::map<unsigned char, std::string> table = {
      {0xE1, "\xC3\x9F"}, {0xAD, "\xC2\xA1"},     {0xA2, "\xC3\xB3"},
      {0x81, "\xC3\xBC"}, {0xDA, "\xE2\x94\x8C"},
  };
  std::string out;
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out.push_back(c);
      continue;
    }
    const auto hit = table.find(b);
    EXPECT_NE(hit, table.end()) << "byte " << int{b} << " not in the test's table";
    if (hit != table.end()) out += hit->second;
  }
  return out;
}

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

}  // namespace
}  // namespace vox
