// Hostile content for the built programs: every byte value in lines, a single
// line of 100 MB, 100,000 groups in one source, and translation files made of
// headers only. Each has one defined outcome, compared byte for byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "child_process.h"
#include "lines.h"
#include "listings.h"
#include "run_process.h"
#include "sources.h"
#include "temp_dir.h"
#include "tree.h"

namespace vox::reliability {
namespace {

using test::Lines;
using test::Printable;
using test::RunIn;
using test::RunResult;
using test::TempDir;

// ---------------------------------------------------------------------------
// Every byte value. A CR LF or an LF ends a line; every other byte, Ctrl-Z
// and the bytes above 127 included, is passed through. A NUL byte, a CR
// before anything but LF and an LF without CR in a CR LF file make the file
// refused (below).

// The 253 byte values other than NUL, CR and LF, in four runs.
std::vector<std::string> ByteRuns() {
  std::vector<std::string> runs(4);
  for (int b = 0; b < 256; ++b) {
    if (b == 0 || b == '\r' || b == '\n') continue;
    runs[static_cast<size_t>(b / 64)] += static_cast<char>(b);
  }
  return runs;
}

std::string Reversed(std::string s) { return std::string(s.rbegin(), s.rend()); }

// Four plain lines holding the runs, then one group per run with the run as
// its us text and the reversed run as its de text.
std::string AllBytesSource(bool lf_file) {
  const std::string end = lf_file ? "\n" : "\r\n";
  std::string text;
  for (const std::string& run : ByteRuns()) text += "x" + run + end;
  for (const std::string& run : ByteRuns()) text += GroupUs(run, Reversed(run), end);
  return text;
}

std::string AllBytesSwitched(bool lf_file) {
  const std::string end = lf_file ? "\n" : "\r\n";
  std::string text;
  for (const std::string& run : ByteRuns()) text += "x" + run + end;
  for (const std::string& run : ByteRuns()) text += GroupSwitchedToDe(run, Reversed(run), end);
  return text;
}

TEST(AllByteValues, SwapSwitchesTheGroupsAndCopiesEveryOtherByte) {
  for (bool lf_file : {false, true}) {
    SCOPED_TRACE(lf_file ? "LF file" : "CR LF file");
    TempDir dir;
    dir.Write("ALL.PRG", AllBytesSource(lf_file));
    const RunResult r = RunIn(VOXSWAP_PATH, {"ALL.PRG", "VOX(de)"}, dir);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(dir.Read("ALL.PRG"), AllBytesSwitched(lf_file));
    EXPECT_EQ(dir.Read("ALL.bak"), AllBytesSource(lf_file));
  }
}

TEST(AllByteValues, CleanListsEveryByteOfTheChosenLanguage) {
  TempDir dir;
  dir.Write("ALL.PRG", AllBytesSource(false));
  const RunResult r = RunIn(VOXCLEAN_PATH, {"ALL.PRG", "VOX(de)"}, dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::string expected = Banner("ALL.PRG");
  for (const std::string& run : ByteRuns()) expected += "x" + run + "\r\n";
  // The de line's code: its "*" blanked, its annotation cut off.
  for (const std::string& run : ByteRuns()) expected += "  ? '" + Reversed(run) + "'\r\n";
  EXPECT_EQ(r.out, expected);
}

// The extracted translation file, and that file applied again, which makes
// the same groups as a switch and keeps the plain string line as the us line
// of its group.
TEST(AllByteValues, ExtractedAndAppliedBackEveryByteSurvives) {
  TempDir dir;
  dir.Write("ALL.PRG", AllBytesSource(false));
  const RunResult rep = RunIn(VOXREP_PATH, {"ALL.PRG", "VOX(de)"}, dir);
  EXPECT_EQ(rep.exit_code, 0) << rep.err;
  const std::vector<std::string> runs = ByteRuns();
  // Only the first run holds the quote characters (22h and 27h).
  std::string expected =
      FileHeader("ALL.PRG") + GroupHeader(1, 1) + GroupLine("x" + runs[0], "VOX(de)");
  for (unsigned long g = 0; g < runs.size(); ++g) {
    expected += GroupHeader(5 + 2 * g, 2) +
                GroupLine("  ? '" + Reversed(runs[g]) + "'", "VOX(de)") +
                GroupLine("? '" + runs[g] + "'", "VOX(us)");
  }
  expected += GroupHeader(0, 0);
  ASSERT_EQ(rep.out, expected);

  dir.Write("t.vox", rep.out);
  const RunResult apply = RunIn(VOXAPPLY_PATH, {"t.vox", "VOX(de)"}, dir);
  EXPECT_EQ(apply.exit_code, 0) << apply.err;
  std::string applied = AllBytesSwitched(false);
  applied.replace(0, 1 + runs[0].size(),
                  " x" + runs[0] + "  && VOX(de)\r\n*x" + runs[0] + "  && VOX(us)");
  EXPECT_EQ(dir.Read("ALL.PRG"), applied);
  EXPECT_EQ(dir.Read("ALL.bak"), AllBytesSource(false));
}

// Files whose bytes the line rule would not give back: a CR before another
// byte than LF (old Macintosh lines, binary files), a NUL byte, an LF without
// CR among CR LF lines. VOXswap leaves them exactly as they were; VOXrep and
// VOXclean end their section or listing before the line concerned and go on
// with the next file. One console line names the file and the line; exit 1.
TEST(RefusedBytes, FileIsNamedWithItsLineAndLeftAsItWas) {
  const std::string group = GroupUs("Hello", "Hallo");  // lines 1 and 2
  const struct {
    const char* name;
    std::string source;
    std::string reason;  // after "NAME: "
  } cases[] = {
      {"lines ending in CR alone", "? 'Hello'  && VOX(us)\r* ? 'Hallo'  && VOX(de)\r",
       "line 1: CR not followed by LF (line ends must be CR LF or LF)"},
      {"a CR before another byte", group + "x := 1\rAy := 2\r\n",
       "line 3: CR not followed by LF (line ends must be CR LF or LF)"},
      {"a binary file", std::string("GIF89a\x01\0\x02\r\x1a\n", 12),
       "line 1: NUL byte (not a text file)"},
      {"a NUL byte in an LF file", "? 'a'  && VOX(us)\nx\0y\n" + std::string(1, '\0'),
       "line 2: NUL byte (not a text file)"},
      {"an LF without CR among CR LF lines", group + "? 'a'\n'b'  && VOX(us)\r\n",
       "line 3: LF without CR in a file of CR LF lines"},
  };
  const std::string next = group;  // B.PRG, an ordinary source after it
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("A.PRG", c.source);
    dir.Write("B.PRG", next);
    const RunResult swap = RunIn(VOXSWAP_PATH, {"*.PRG", "VOX(de)"}, dir);
    EXPECT_EQ(swap.exit_code, 1);
    EXPECT_EQ(swap.err, "VOXswap: A.PRG: " + c.reason + "\n");
    EXPECT_EQ(dir.Read("A.PRG"), c.source);
    EXPECT_FALSE(dir.Exists("A.bak"));
    EXPECT_EQ(dir.Read("B.PRG"), GroupSwitchedToDe("Hello", "Hallo"));
    // B.PRG as before, for the listings.
    dir.Write("B.PRG", next);
    ASSERT_EQ(::unlink((dir / "B.bak").c_str()), 0);

    const RunResult clean = RunIn(VOXCLEAN_PATH, {"*.PRG", "VOX(de)"}, dir);
    EXPECT_EQ(clean.exit_code, 1);
    EXPECT_EQ(clean.err, "VOXclean: A.PRG: " + c.reason + "\n");
    // The listing of A.PRG ends before the line; B.PRG is listed whole.
    EXPECT_TRUE(clean.out.starts_with(Banner("A.PRG"))) << Printable(clean.out);
    EXPECT_TRUE(clean.out.ends_with(Banner("B.PRG") + "  ? 'Hallo'\r\n")) << Printable(clean.out);

    const RunResult rep = RunIn(VOXREP_PATH, {"*.PRG", "VOX(de)"}, dir);
    EXPECT_EQ(rep.exit_code, 1);
    EXPECT_EQ(rep.err, "VOXrep: A.PRG: " + c.reason + "\n");
    EXPECT_TRUE(rep.out.starts_with(FileHeader("A.PRG"))) << Printable(rep.out);
    EXPECT_TRUE(rep.out.ends_with(FileHeader("B.PRG") + GroupHeader(1, 2) +
                                  GroupLine("  ? 'Hallo'", "VOX(de)") +
                                  GroupLine("? 'Hello'", "VOX(us)") + GroupHeader(0, 0)))
        << Printable(rep.out);
    EXPECT_EQ(dir.Read("A.PRG"), c.source);
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"A.PRG", "B.PRG"}));
  }
}

// ---------------------------------------------------------------------------
// A single line of 100 MB after a group, and a short line after it. The test
// writes and compares the huge files in pieces, so that the test process
// itself stays small: a child's peak memory counts what it had before exec.

constexpr size_t kHugeLine = 100u * 1024 * 1024;
// Memory may grow with the file list, not with a line: a run over the huge
// line needs no more than a run over a small file plus this.
constexpr long kMemoryMarginKib = 16 * 1024;

// A file made of `head`, `xs` bytes "x" and `tail`.
struct HugeFile {
  std::string head;
  size_t xs;
  std::string tail;
};

void WriteHuge(const std::string& path, const HugeFile& f) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  const std::string chunk(1 << 20, 'x');
  std::fwrite(f.head.data(), 1, f.head.size(), out);
  for (size_t left = f.xs; left > 0;) {
    const size_t n = std::min(left, chunk.size());
    std::fwrite(chunk.data(), 1, n, out);
    left -= n;
  }
  std::fwrite(f.tail.data(), 1, f.tail.size(), out);
  ASSERT_EQ(std::fclose(out), 0);
}

// Empty when the file at `path` holds exactly `f`, else where it differs.
std::string CompareHuge(const std::string& path, const HugeFile& f) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) return "cannot open " + path;
  std::string buffer(1 << 20, '\0');
  uint64_t offset = 0;
  auto expect = [&](size_t size, const char* text, char fill) -> bool {
    while (size > 0) {
      const size_t n = std::fread(buffer.data(), 1, std::min(size, buffer.size()), in);
      if (n == 0) return false;
      for (size_t i = 0; i < n; ++i) {
        if (buffer[i] != (text != nullptr ? text[i] : fill)) {
          offset += i;
          return false;
        }
      }
      if (text != nullptr) text += n;
      size -= n;
      offset += n;
    }
    return true;
  };
  const bool same = expect(f.head.size(), f.head.data(), 0) && expect(f.xs, nullptr, 'x') &&
                    expect(f.tail.size(), f.tail.data(), 0) &&
                    std::fread(buffer.data(), 1, 1, in) == 0;
  std::fclose(in);
  return same ? "" : path + " differs at byte " + std::to_string(offset);
}

const HugeFile kHugeSource{GroupUs("a", "b"), kHugeLine, "\r\ntail\r\n"};

struct HugeCase {
  const char* name;
  const char* path;
  std::vector<std::string> args;
  int exit_code;
  std::string console;  // standard error
  std::string listing;  // standard output
  bool rewritten;       // else BIG.PRG stays as it was and gets no backup
};

std::ostream& operator<<(std::ostream& out, const HugeCase& c) { return out << c.name; }

const HugeCase kHugeCases[] = {
    // Left exactly as it was, with the two messages on the console.
    {"swap",
     VOXSWAP_PATH,
     {"BIG.PRG", "VOX(de)"},
     1,
     "VOXrep: line too long in file BIG.PRG (2)\nVOXrep: file scanning aborted!!!\n",
     "",
     false},
    // Outside every group the line is copied through whole.
    {"apply", VOXAPPLY_PATH, {"t.vox", "VOX(de)"}, 0, "", "", true},
    // The messages in the output, and one console line: exit code 1.
    {"rep",
     VOXREP_PATH,
     {"BIG.PRG", "VOX(de)"},
     1,
     "VOXrep: BIG.PRG: line 3: 210 characters or more, the rest of the file was not read\n",
     FileHeader("BIG.PRG") + GroupHeader(1, 2) + GroupLine("  ? 'b'", "VOX(de)") +
         GroupLine("? 'a'", "VOX(us)") + GroupHeader(0, 0) + TooLongMessages("BIG.PRG", 2, "!"),
     false},
    {"clean",
     VOXCLEAN_PATH,
     {"BIG.PRG", "VOX(de)"},
     1,
     "VOXclean: BIG.PRG: line 3: 210 characters or more, the rest of the file was not read\n",
     Banner("BIG.PRG") + "  ? 'b'\r\n" + TooLongMessages("BIG.PRG", 2, "!!!"),
     false},
};

class HugeLine : public ::testing::TestWithParam<HugeCase> {};

TEST_P(HugeLine, HasItsOutcomeInConstantMemory) {
  const HugeCase& c = GetParam();
  TempDir logs;
  const std::string vox = FileHeader("BIG.PRG") + GroupHeader(1, 2) + "  ? 'b'  && VOX(de)\r\n" +
                          "? 'a'  && VOX(us)\r\n";

  // The same run over a small file, for the memory a run needs anyway.
  TempDir small;
  small.Write("BIG.PRG", GroupUs("a", "b") + "tail\r\n");
  small.Write("t.vox", vox);
  const ChildEnd baseline = RunToEnd(c.path, c.args, small.path(), logs / "out", logs / "err");

  TempDir dir;
  WriteHuge(dir / "BIG.PRG", kHugeSource);
  dir.Write("t.vox", vox);
  const ChildEnd end = RunToEnd(c.path, c.args, dir.path(), logs / "out", logs / "err");
  EXPECT_EQ(end.exit_code, c.exit_code);
  EXPECT_EQ(logs.Read("err"), c.console);
  EXPECT_LE(end.max_rss_kib, baseline.max_rss_kib + kMemoryMarginKib)
      << "memory grew with the line: " << baseline.max_rss_kib << " KiB for a small file";
  EXPECT_EQ(logs.Read("out"), c.listing);
  if (c.rewritten) {
    EXPECT_EQ(
        CompareHuge(dir / "BIG.PRG", {GroupSwitchedToDe("a", "b"), kHugeLine, kHugeSource.tail}),
        "");
    EXPECT_EQ(CompareHuge(dir / "BIG.bak", kHugeSource), "");
  } else {
    EXPECT_EQ(CompareHuge(dir / "BIG.PRG", kHugeSource), "");
    EXPECT_FALSE(dir.Exists("BIG.bak"));
  }
  const std::vector<std::string> names =
      c.rewritten ? std::vector<std::string>{"BIG.PRG", "BIG.bak", "t.vox"}
                  : std::vector<std::string>{"BIG.PRG", "t.vox"};
  EXPECT_EQ(dir.List(), names);
}

INSTANTIATE_TEST_SUITE_P(Programs, HugeLine, ::testing::ValuesIn(kHugeCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// ---------------------------------------------------------------------------
// 100,000 groups in one source: line numbers far beyond 16 bits.

constexpr int kManyGroups = 100000;

std::string ManyGroupsSource() {
  std::string text;
  for (int i = 0; i < kManyGroups; ++i)
    text += GroupUs("Hello " + std::to_string(i), "Hallo " + std::to_string(i));
  return text;
}

std::string ManyGroupsSwitched() {
  std::string text;
  for (int i = 0; i < kManyGroups; ++i)
    text += GroupSwitchedToDe("Hello " + std::to_string(i), "Hallo " + std::to_string(i));
  return text;
}

TEST(ManyGroups, EveryProgramHandlesAHundredThousandGroups) {
  TempDir dir;
  dir.Write("MANY.PRG", ManyGroupsSource());

  const RunResult clean = RunIn(VOXCLEAN_PATH, {"MANY.PRG", "VOX(de)"}, dir);
  EXPECT_EQ(clean.exit_code, 0) << clean.err;
  std::string listing = Banner("MANY.PRG");
  for (int i = 0; i < kManyGroups; ++i) listing += "  ? 'Hallo " + std::to_string(i) + "'\r\n";
  EXPECT_TRUE(clean.out == listing) << Printable(clean.out.substr(0, 300));

  const RunResult rep = RunIn(VOXREP_PATH, {"MANY.PRG", "VOX(de)"}, dir);
  EXPECT_EQ(rep.exit_code, 0) << rep.err;
  std::string extracted = FileHeader("MANY.PRG");
  for (unsigned long i = 0; i < kManyGroups; ++i) {
    extracted += GroupHeader(2 * i + 1, 2) +
                 GroupLine("  ? 'Hallo " + std::to_string(i) + "'", "VOX(de)") +
                 GroupLine("? 'Hello " + std::to_string(i) + "'", "VOX(us)");
  }
  extracted += GroupHeader(0, 0);
  ASSERT_TRUE(rep.out == extracted)
      << "differs at byte "
      << std::mismatch(rep.out.begin(), rep.out.end(), extracted.begin(), extracted.end()).first -
             rep.out.begin();

  // Applying the extracted file back makes the same groups as a switch.
  dir.Write("t.vox", rep.out);
  const RunResult apply = RunIn(VOXAPPLY_PATH, {"t.vox", "VOX(de)"}, dir);
  EXPECT_EQ(apply.exit_code, 0) << apply.err;
  EXPECT_TRUE(dir.Read("MANY.PRG") == ManyGroupsSwitched());
  EXPECT_TRUE(dir.Read("MANY.bak") == ManyGroupsSource());

  dir.Write("MANY.PRG", ManyGroupsSource());
  const RunResult swap = RunIn(VOXSWAP_PATH, {"MANY.PRG", "VOX(de)"}, dir);
  EXPECT_EQ(swap.exit_code, 0) << swap.err;
  EXPECT_TRUE(dir.Read("MANY.PRG") == ManyGroupsSwitched());
}

// ---------------------------------------------------------------------------
// Translation files that hold headers only.

const std::string kCrLfSource =
    Lines({"x := 1", "? 'Hello'  && VOX(us)", "* ? 'Hallo'  && VOX(de)"});
const std::string kLfSource = Lines({"? 'Yes'  && VOX(us)", "return"}, "\n");

struct HeadersCase {
  const char* name;
  std::string vox;
  int exit_code;
  std::string console;
};

std::ostream& operator<<(std::ostream& out, const HeadersCase& c) { return out << c.name; }

std::string Repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

std::vector<HeadersCase> HeadersCases() {
  const std::string empty_groups =
      GroupHeader(1, 2) + GroupHeader(3, 1) + "   \r\n" + GroupHeader(0, 0);
  return {
      {"nothing", "", 0, ""},
      // Lines but no file header: no translation file.
      {"group_headers_without_a_file_header", Repeated(GroupHeader(1, 2), 1000), 1,
       "VOXapply: t.vox: no file header found: not a translation file\n"},
      // A source named but given no group keeps its bytes: it is not
      // rewritten and gets no backup.
      {"file_headers_only", FileHeader("A.PRG") + FileHeader("B.PRG"), 0, ""},
      {"file_headers_with_empty_groups",
       FileHeader("A.PRG") + empty_groups + FileHeader("B.PRG") + empty_groups, 0, ""},
      // A second section for one source is refused, each time.
      {"one_file_header_a_thousand_times",
       Repeated(FileHeader("A.PRG"), 1000) + FileHeader("B.PRG"), 1,
       Repeated("VOXapply: A.PRG: already rewritten in this run, section skipped\n", 999)},
  };
}

class HeadersOnly : public ::testing::TestWithParam<HeadersCase> {};

TEST_P(HeadersOnly, ChangeNoByteOfAnySource) {
  const HeadersCase& c = GetParam();
  TempDir dir;
  dir.Write("A.PRG", kCrLfSource);
  dir.Write("B.PRG", kLfSource);
  dir.Write("t.vox", c.vox);
  const RunResult r = RunIn(VOXAPPLY_PATH, {"t.vox", "VOX(de)"}, dir);
  EXPECT_EQ(r.exit_code, c.exit_code);
  EXPECT_EQ(r.err, c.console);
  EXPECT_EQ(dir.Read("A.PRG"), kCrLfSource);
  EXPECT_EQ(dir.Read("B.PRG"), kLfSource);
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"A.PRG", "B.PRG", "t.vox"}));
}

INSTANTIATE_TEST_SUITE_P(TranslationFiles, HeadersOnly, ::testing::ValuesIn(HeadersCases()),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace vox::reliability
