#include "line_reader.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>
#include <random>
#include <vector>

#include "failure.h"
#include "faulty_disk.h"
#include "forwarding_disk.h"
#include "memory_file.h"
#include "memory_output.h"
#include "temp_dir.h"

namespace vox {
namespace {

// The file opened for reading through the real disk.
Fd OpenForReading(const std::string& path) {
  Fd fd = -1;
  EXPECT_EQ(RealDisk().OpenRead(path, &fd), 0) << path;
  return fd;
}

// Hands out at most `chunk` bytes per read.
class ChoppyReads : public ForwardingDisk {
 public:
  ChoppyReads(Disk& inner, size_t chunk) : ForwardingDisk(inner), chunk_(chunk) {}
  int Read(Fd fd, char* buffer, size_t size, size_t* got) override {
    return ForwardingDisk::Read(fd, buffer, chunk_ < size ? chunk_ : size, got);
  }

 private:
  size_t chunk_;
};

struct Read {
  ReadResult result;
  std::string line;
  bool operator==(const Read&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Read& r) {
  return os << static_cast<int>(r.result) << ":" << r.line.size() << ":" << r.line.substr(0, 20);
}

// Opens `content` as a file and reads every line from it.
class ReaderFixture : public ::testing::Test {
 protected:
  std::vector<Read> ReadAll(const std::string& content, Disk& disk = RealDisk()) {
    dir_.Write("f", content);
    Fd fd = OpenForReading(dir_ / "f");
    LineReader reader(disk, fd);
    std::vector<Read> reads;
    for (;;) {
      Read r{ReadResult::kEnd, "unchanged"};
      const bool was_at_end = reader.AtEnd();
      r.result = reader.ReadSourceLine(&r.line);
      EXPECT_EQ(was_at_end, r.result == ReadResult::kEnd);
      if (r.result == ReadResult::kEnd) {
        EXPECT_EQ(r.line, "unchanged");
        break;
      }
      reads.push_back(r);
    }
    line_end_ = reader.line_end();
    RealDisk().Close(fd);
    return reads;
  }
  test::TempDir dir_;
  LineEnd line_end_ = LineEnd::kCrLf;
};

constexpr ReadResult kLine = ReadResult::kLine;
constexpr ReadResult kLong = ReadResult::kTooLong;

// Read as a source, a file whose bytes the line rule would not give back
// ends at the line concerned: the lines before it are handed out, then the
// end, with the refusal and its line in error(). The first offending byte
// decides, wherever the reads cut the file; what the rule keeps is accepted.
TEST(SourceCheckTest, RefusesAtTheFirstByteTheRuleWouldLose) {
  const std::string x300(300, 'x');
  const struct {
    const char* name;
    std::string content;
    int error;
    uint64_t line;  // also the number of lines handed out before, plus one
  } cases[] = {
      {"CR LF lines", "a\r\nb\r\n", 0, 0},
      {"LF lines", "a\nb\n", 0, 0},
      {"a CR at the very end", "a\r\nb\r", 0, 0},
      {"a last line without line end", "a\r\nb", 0, 0},
      {"CR before another byte", "a\r\nb\rc\r\n", kCrWithoutLf, 2},
      {"CR before CR", "a\r\r\n", kCrWithoutLf, 1},
      {"NUL in a CR LF line", std::string("a\r\nb\0\r\n", 6), kNulByte, 2},
      {"NUL in an LF file", std::string("a\nb\n\0", 5), kNulByte, 3},
      {"LF alone among CR LF lines", "a\r\nb\nc\r\n", kBareLf, 2},
      {"LF before the first CR", "a\nb\r\n", kBareLf, 1},
      {"the earlier of NUL and LF decides", std::string("a\nb\0\r\n", 6), kBareLf, 1},
      {"NUL before LF", std::string("a\0b\nc\r\n", 8), kNulByte, 1},
      {"NUL in the skipped rest of a long line", "a\r\n" + x300 + std::string(1, '\0') + "\r\n",
       kNulByte, 2},
      {"CR before another byte after a long line", "a\r\n" + x300 + "\rb\r\n", kCrWithoutLf, 2},
      {"long lines are no refusal", "a\r\n" + x300 + "\r\nb\r\n", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Whole, and in reads of a few bytes, so that every edge falls everywhere.
    for (const size_t chunk : {size_t{0}, size_t{1}, size_t{3}, size_t{7}}) {
      SCOPED_TRACE(chunk);
      test::TempDir dir;
      dir.Write("f", c.content);
      Fd fd = OpenForReading(dir / "f");
      FaultyDisk plain(RealDisk());
      ChoppyReads choppy(RealDisk(), chunk);
      Disk& disk = chunk == 0 ? static_cast<Disk&>(plain) : choppy;
      LineReader reader(disk, fd, LineCheck::kSource);
      std::string line;
      uint64_t lines = 0;
      while (reader.ReadSourceLine(&line) != ReadResult::kEnd) ++lines;
      EXPECT_EQ(reader.error(), c.error);
      EXPECT_EQ(reader.error_line(), c.line);
      if (c.error != 0) {
        EXPECT_EQ(lines, c.line - 1);
      }
      EXPECT_EQ(reader.ReadSourceLine(&line), ReadResult::kEnd);
      RealDisk().Close(fd);
    }
  }
  // Unchecked, the same bytes are read by the rule, without a refusal.
  test::TempDir dir;
  dir.Write("f", "a\rb\n\r\n");
  Fd fd = OpenForReading(dir / "f");
  LineReader reader(RealDisk(), fd);
  std::string line;
  while (reader.ReadSourceLine(&line) != ReadResult::kEnd) {
  }
  EXPECT_EQ(reader.error(), 0);
  RealDisk().Close(fd);
}

// A translation file is read by the rule, but a NUL byte refuses it at once,
// and a line of 210 characters or more ends the reading at its 210th
// character: nothing of it beyond is read.
TEST(TranslationCheckTest, NulRefusesAndALongLineEndsTheReading) {
  const std::string x300(300, 'x');
  const struct {
    const char* name;
    std::string content;
    std::vector<ReadResult> reads;  // before kEnd
    int error;
    uint64_t line;
  } cases[] = {
      {"CR LF lines", "a\r\nb\r\n", {kLine, kLine}, 0, 0},
      {"a CR alone is read by the rule", "a\rb\nc\r\n", {kLine, kLine}, 0, 0},
      {"NUL in a CR LF line", std::string("a\r\nb\0\r\n", 6), {kLine}, kNulByte, 2},
      {"NUL in an LF file", std::string("a\nb\n\0", 5), {kLine, kLine}, kNulByte, 3},
      {"NUL in a long line's first 210",
       "a\r\n" + std::string(1, '\0') + x300 + "\r\n",
       {kLine},
       kNulByte,
       2},
      {"a long line ends the reading", "a\r\n" + x300 + "\r\nb\r\n", {kLine, kLong}, 0, 0},
      {"a NUL after the 210th character is never read",
       "a\r\n" + x300 + std::string(1, '\0') + "\r\n",
       {kLine, kLong},
       0,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const size_t chunk : {size_t{0}, size_t{1}, size_t{7}}) {
      SCOPED_TRACE(chunk);
      test::TempDir dir;
      dir.Write("f", c.content);
      Fd fd = OpenForReading(dir / "f");
      FaultyDisk plain(RealDisk());
      ChoppyReads choppy(RealDisk(), chunk);
      Disk& disk = chunk == 0 ? static_cast<Disk&>(plain) : choppy;
      LineReader reader(disk, fd, LineCheck::kTranslation);
      std::vector<ReadResult> reads;
      std::string_view line;
      for (ReadResult r; (r = reader.ReadLine(&line)) != ReadResult::kEnd;) reads.push_back(r);
      EXPECT_EQ(reads, c.reads);
      EXPECT_EQ(reader.error(), c.error);
      EXPECT_EQ(reader.error_line(), c.line);
      RealDisk().Close(fd);
    }
  }
}

// An endless line (a device, a pipe that never ends it) is read no further
// than its 210th character and a block.
TEST(TranslationCheckTest, AnEndlessLineIsNotReadToItsEnd) {
  class Endless final : public ForwardingDisk {
   public:
    explicit Endless(char byte) : ForwardingDisk(RealDisk()), byte_(byte) {}
    int Read(Fd, char* buffer, size_t size, size_t* got) override {
      ++reads;
      std::memset(buffer, byte_, size);
      *got = size;
      return 0;
    }
    // Endless 'y' as a pipe gives them; endless NUL bytes as /dev/zero does,
    // which can be read ahead.
    int ReadAt(Fd fd, char* buffer, size_t size, uint64_t, size_t* got) override {
      if (byte_ != '\0') return ESPIPE;
      return Read(fd, buffer, size, got);
    }
    int reads = 0;

   private:
    char byte_;
  };
  for (const char byte : {'y', '\0'}) {
    SCOPED_TRACE(static_cast<int>(byte));
    Endless disk(byte);
    LineReader reader(disk, 0, LineCheck::kTranslation);
    std::string_view line;
    const ReadResult r = reader.ReadLine(&line);
    EXPECT_EQ(r, byte == '\0' ? ReadResult::kEnd : ReadResult::kTooLong);
    EXPECT_EQ(reader.error(), byte == '\0' ? kNulByte : 0);
    EXPECT_EQ(reader.ReadLine(&line), ReadResult::kEnd);
    EXPECT_LE(disk.reads, 4);
  }
}

TEST(SourceCheckTest, ErrorTextNamesTheLine) {
  test::TempDir dir;
  dir.Write("f", "a\r\nb\rc");
  Fd fd = OpenForReading(dir / "f");
  LineReader reader(RealDisk(), fd, LineCheck::kSource);
  std::string line;
  while (reader.ReadSourceLine(&line) != ReadResult::kEnd) {
  }
  EXPECT_EQ(reader.ErrorText(), "line 2: CR not followed by LF (line ends must be CR LF or LF)");
  RealDisk().Close(fd);
}

TEST_F(ReaderFixture, LineEndsTable) {
  const struct {
    std::string content;
    std::vector<Read> reads;
  } cases[] = {
      {"", {}},
      {"AB", {{kLine, "AB"}}},
      {"AB\r\n", {{kLine, "AB"}}},
      {"AB\r", {{kLine, "AB"}}},
      {"AB\nCD\r\n", {{kLine, "AB\nCD"}}},  // LF inside a line of a CR file
      {"AB\rCD\r\n", {{kLine, "AB"}, {kLine, "D"}}},
      {"\r\n", {{kLine, ""}}},
      {"\r\n\r\n", {{kLine, ""}, {kLine, ""}}},
      {std::string("a\x1A"
                   "b\t\0c\r\nx",
                   9),
       {{kLine, std::string("a\x1A"
                            "b\t\0c",
                            6)},
        {kLine, "x"}}},
      // LF files: no CR anywhere, at least one LF.
      {"AB\nCD\n", {{kLine, "AB"}, {kLine, "CD"}}},
      {"AB\nCD", {{kLine, "AB"}, {kLine, "CD"}}},
      {"\n\nx", {{kLine, ""}, {kLine, ""}, {kLine, "x"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadAll(c.content), c.reads) << c.content;
}

TEST_F(ReaderFixture, LongLines) {
  const std::string l209(209, 'a'), l210(210, 'b'), l300(300, 'c');
  EXPECT_EQ(ReadAll(l209 + "\r\nx\r\n"), (std::vector<Read>{{kLine, l209}, {kLine, "x"}}));
  EXPECT_EQ(ReadAll(l210 + "\r\nx\r\n"), (std::vector<Read>{{kLong, l210}, {kLine, "x"}}));
  EXPECT_EQ(ReadAll(l300 + "\r\nx\r\n"),
            (std::vector<Read>{{kLong, l300.substr(0, 210)}, {kLine, "x"}}));
  // A long last line, with or without a line end, is told from the end of the file.
  EXPECT_EQ(ReadAll("x\r\n" + l300),
            (std::vector<Read>{{kLine, "x"}, {kLong, l300.substr(0, 210)}}));
  EXPECT_EQ(ReadAll("x\r\n" + l210), (std::vector<Read>{{kLine, "x"}, {kLong, l210}}));
  EXPECT_EQ(ReadAll(l300 + "\n" + "y\n"),
            (std::vector<Read>{{kLong, l300.substr(0, 210)}, {kLine, "y"}}));
  EXPECT_EQ(ReadAll(l209 + "\n"), (std::vector<Read>{{kLine, l209}}));
}

TEST_F(ReaderFixture, LongLineRestIsPassedOn) {
  const std::string line = std::string(210, 'a') + std::string(500000, 'b') + "c";
  dir_.Write("f", line + "\r\nnext\r\n");
  Fd fd = OpenForReading(dir_ / "f");
  LineReader reader(RealDisk(), fd);
  test::MemoryOutput rest;
  std::string first;
  EXPECT_EQ(reader.ReadSourceLine(&first, &rest.file()), kLong);
  EXPECT_EQ(first + rest.Contents(), line);
  EXPECT_EQ(reader.ReadSourceLine(&first), kLine);
  EXPECT_EQ(first, "next");
  RealDisk().Close(fd);
}

TEST_F(ReaderFixture, LineEndOfTheFile) {
  const struct {
    const char* content;
    LineEnd end;
  } cases[] = {
      {"a\r\nb\r\n", LineEnd::kCrLf}, {"a\nb\n", LineEnd::kLf}, {"a\nb\r", LineEnd::kCrLf},
      {"", LineEnd::kCrLf},           {"abc", LineEnd::kCrLf},
  };
  for (const auto& c : cases) {
    ReadAll(c.content);
    EXPECT_EQ(line_end_, c.end) << c.content;
  }
}

TEST_F(ReaderFixture, CrFarBeyondTheFirstLfMakesACrFile) {
  // The only CR stands in the last of several buffers; every LF before it is
  // an ordinary character.
  std::string content;
  for (int i = 0; i < 50000; ++i) content += "0123456789\n";
  content += "\r";
  const std::vector<Read> reads = ReadAll(content);
  ASSERT_EQ(reads.size(), 1u);
  EXPECT_EQ(reads[0].result, kLong);
  EXPECT_EQ(reads[0].line, content.substr(0, 210));
}

// The line rule applied one byte at a time, as a reference.
std::vector<Read> Reference(const std::string& f) {
  const char end_byte =
      f.find('\r') == std::string::npos && f.find('\n') != std::string::npos ? '\n' : '\r';
  std::vector<Read> reads;
  size_t pos = 0;
  while (pos < f.size()) {
    std::string line;
    size_t i = 1;
    bool too_long = false;
    for (;; ++i) {
      if (pos >= f.size()) break;
      const char b = f[pos++];
      if (b == end_byte) {
        if (end_byte == '\r' && pos < f.size()) ++pos;
        break;
      }
      if (i > 210) {
        too_long = true;
        while (pos < f.size() && f[pos] != end_byte) ++pos;
        if (pos < f.size()) {
          ++pos;
          if (end_byte == '\r' && pos < f.size()) ++pos;
        }
        break;
      }
      line.push_back(b);
    }
    reads.push_back({too_long || i > 210 ? kLong : kLine, line});
  }
  return reads;
}

TEST_F(ReaderFixture, AgreesWithByteWiseReferenceOnRandomFiles) {
  std::mt19937 random(12345);
  const char alphabet[] = {'a', ' ', '\r', '\n', '*', '&', '\0', '\xFF'};
  for (int round = 0; round < 300; ++round) {
    std::string content;
    const size_t size = random() % (round < 200 ? 600 : 300000);
    // Long stretches without line ends now and then, to reach the long-line rule.
    const auto line_end_odds = static_cast<unsigned>(2 + random() % 400);
    for (size_t i = 0; i < size; ++i) {
      const auto r = static_cast<unsigned>(random() % line_end_odds);
      content.push_back(r == 0 ? alphabet[2 + random() % 2] : alphabet[random() % 8]);
    }
    if (round % 3 == 0) std::erase(content, '\r');
    ASSERT_EQ(ReadAll(content), Reference(content)) << "round " << round;
  }
}

TEST_F(ReaderFixture, ReadsLargeFilesInFewSystemCalls) {
  std::string content;
  while (content.size() < 4 * 1024 * 1024) content += "? 'Hello'  && VOX(us)\r\n";
  FaultyDisk counting(RealDisk());
  const size_t lines = ReadAll(content, counting).size();
  EXPECT_EQ(lines, content.size() / 23);
  EXPECT_LT(counting.operations(), content.size() / 10000);
}

TEST_F(ReaderFixture, ReadErrorEndsTheFileAndIsKept) {
  std::string content;
  while (content.size() < 1024 * 1024) content += "line\r\n";
  dir_.Write("f", content);
  FaultyDisk disk(RealDisk());
  disk.FailNthOf(DiskOp::kRead, 2, EIO);
  Fd fd = OpenForReading(dir_ / "f");
  LineReader reader(disk, fd);
  std::string line;
  size_t lines = 0;
  while (reader.ReadSourceLine(&line) != ReadResult::kEnd) ++lines;
  EXPECT_LT(lines, content.size() / 6);
  EXPECT_EQ(reader.error(), EIO);
  RealDisk().Close(fd);
}

// Reads every line of `content` through a pipe, which cannot be read ahead;
// with `marked`, by ReadLine with a mark (whose index is checked here).
std::vector<Read> ReadAllFromPipe(const std::string& content, int* error, bool marked = false) {
  int fds[2];
#ifdef _WIN32
  EXPECT_EQ(_pipe(fds, 65536, _O_BINARY), 0);
  EXPECT_EQ(_write(fds[1], content.data(), static_cast<unsigned>(content.size())),
            static_cast<int>(content.size()));
  _close(fds[1]);
#else
  EXPECT_EQ(::pipe(fds), 0);
  EXPECT_EQ(::write(fds[1], content.data(), content.size()), static_cast<ssize_t>(content.size()));
  ::close(fds[1]);
#endif
  LineReader reader(RealDisk(), fds[0]);
  std::vector<Read> reads;
  for (;;) {
    Read r;
    if (marked) {
      std::string_view view;
      size_t last = 0;
      r.result = reader.ReadLine(&view, '&', &last);
      r.line.assign(view);
      if (r.result != ReadResult::kEnd) {
        EXPECT_EQ(last, r.line.rfind('&')) << r.line;
      }
    } else {
      r.result = reader.ReadSourceLine(&r.line);
    }
    if (r.result == ReadResult::kEnd) break;
    reads.push_back(r);
  }
  *error = reader.error();
  RealDisk().Close(fds[0]);
  return reads;
}

TEST(PipeReader, TheFirstLineEndDecidesWhateverArrivesWithIt) {
  const struct {
    std::string content;
    std::vector<Read> reads;
  } cases[] = {
      {"a\nb\n", {{kLine, "a"}, {kLine, "b"}}},            // an LF file
      {"a\nb\r\n", {{kLine, "a"}, {kLine, "b\r"}}},        // a later CR does not change that
      {"a\nb&\rc\n", {{kLine, "a"}, {kLine, "b&\rc"}}},    // nor one inside a line
      {"a\r\nb\nc\r\n", {{kLine, "a"}, {kLine, "b\nc"}}},  // a CR first: a CR file
  };
  for (const auto& c : cases) {
    for (const bool marked : {false, true}) {
      int error = -1;
      EXPECT_EQ(ReadAllFromPipe(c.content, &error, marked), c.reads) << c.content << marked;
      EXPECT_EQ(error, 0) << c.content;
    }
  }
}

// Reads both to the end: the marked reading gives every line the plain one
// gives, with the index of the line's last "&".
void ExpectMarkedReadingAgrees(LineReader& plain, LineReader& marked) {
  for (size_t n = 0;; ++n) {
    std::string expected;
    const ReadResult want = plain.ReadSourceLine(&expected);
    std::string_view line;
    size_t last = 0;
    const ReadResult got = marked.ReadLine(&line, '&', &last);
    ASSERT_EQ(got, want) << "line " << n;
    if (want == ReadResult::kEnd) break;
    ASSERT_EQ(line, expected) << "line " << n;
    ASSERT_EQ(last, expected.rfind('&')) << "line " << n;
  }
}

// ReadLine with a mark gives the lines ReadSourceLine gives, and the index of
// each line's last mark, whatever the line's length (below, at and beyond
// the 210 limit, across the blocks the search looks at) and whatever the
// reading checks.
TEST(ReadLineWithMark, AgreesWithReadSourceLineAtEveryLength) {
  test::TempDir dir;
  std::mt19937 random(7);
  const char alphabet[] = {'a', ' ', '&', 'x'};
  for (const std::string_view end : {std::string_view("\r\n"), std::string_view("\n")}) {
    std::string content;
    for (size_t length = 0; length <= 300; ++length) {
      for (size_t i = 0; i < length; ++i) content.push_back(alphabet[random() % 4]);
      content += end;
    }
    dir.Write("f", content);
    for (const LineCheck check : {LineCheck::kNone, LineCheck::kSource}) {
      const Fd plain_fd = OpenForReading(dir / "f");
      const Fd marked_fd = OpenForReading(dir / "f");
      LineReader plain(RealDisk(), plain_fd, check);
      LineReader marked(RealDisk(), marked_fd, check);
      ASSERT_NO_FATAL_FAILURE(ExpectMarkedReadingAgrees(plain, marked));
      EXPECT_EQ(marked.error(), 0);
      RealDisk().Close(plain_fd);
      RealDisk().Close(marked_fd);
    }
  }
}

// Past the first block the reader reads in larger ones: lines cut by either
// edge, and a refused byte anywhere, come out of the marked reading as out of
// the plain one, with the same refusal at the same line; also when reads
// hand out fewer bytes than asked (the marked reading's masks are taken
// anew for every block read).
TEST(ReadLineWithMark, AgreesWithReadSourceLineAcrossTheBlocks) {
  test::TempDir dir;
  std::mt19937 random(11);
  const char alphabet[] = {'a', ' ', '&', '*'};
  const struct {
    std::string_view end;
    char bad;      // put once at a random place; 0 for none
    size_t chunk;  // bytes a read of the marked reading hands out at most; 0: as asked
  } cases[] = {{"\r\n", 0, 0},       {"\n", 0, 0},        {"\r\n", '\0', 0}, {"\r\n", '\n', 0},
               {"\r\n", '\r', 0},    {"\n", '\0', 0},     {"\r\n", 0, 997},  {"\n", 0, 61},
               {"\r\n", '\n', 4093}, {"\r\n", '\0', 997}, {"\n", '\0', 61}};
  for (const auto& c : cases) {
    std::string content;
    while (content.size() < 1300 * 1024) {
      const size_t length = random() % 120;
      for (size_t i = 0; i < length; ++i) content.push_back(alphabet[random() % 4]);
      content += c.end;
    }
    if (c.bad != 0) content[64 * 1024 + random() % (1200 * 1024)] = c.bad;
    dir.Write("f", content);
    const Fd plain_fd = OpenForReading(dir / "f");
    const Fd marked_fd = OpenForReading(dir / "f");
    LineReader plain(RealDisk(), plain_fd, LineCheck::kSource);
    ChoppyReads choppy(RealDisk(), c.chunk);
    LineReader marked(c.chunk == 0 ? RealDisk() : choppy, marked_fd, LineCheck::kSource);
    ASSERT_NO_FATAL_FAILURE(ExpectMarkedReadingAgrees(plain, marked));
    EXPECT_EQ(marked.error(), plain.error());
    EXPECT_EQ(marked.error_line(), plain.error_line());
    EXPECT_EQ(c.bad == 0, plain.error() == 0) << int{c.bad} << " " << c.chunk;
    RealDisk().Close(plain_fd);
    RealDisk().Close(marked_fd);
  }
}

// A NUL at any place of a file's last blocks, whole or cut by the end of
// the bytes read, refuses the marked reading at the same line as the plain
// one; the bytes after the last one read (zeros for the masks) refuse none.
TEST(ReadLineWithMark, ANulAnywhereInTheLastBlocksIsRefused) {
  test::TempDir dir;
  for (const std::string_view end : {std::string_view("\r\n"), std::string_view("\n")}) {
    std::string clean;
    for (size_t i = 0; clean.size() < 1000 + (i % 3); ++i)
      clean += std::string(i % 29, i % 5 == 0 ? '&' : 'a') + std::string(end);
    for (size_t at = clean.size() - 140; at <= clean.size(); ++at) {
      SCOPED_TRACE(::testing::Message() << "end " << end.size() << " NUL at " << at);
      std::string content = clean;
      if (at < content.size()) content[at] = '\0';
      dir.Write("f", content);
      const Fd plain_fd = OpenForReading(dir / "f");
      const Fd marked_fd = OpenForReading(dir / "f");
      LineReader plain(RealDisk(), plain_fd, LineCheck::kSource);
      LineReader marked(RealDisk(), marked_fd, LineCheck::kSource);
      ASSERT_NO_FATAL_FAILURE(ExpectMarkedReadingAgrees(plain, marked));
      EXPECT_EQ(marked.error(), plain.error());
      EXPECT_EQ(marked.error_line(), plain.error_line());
      // A NUL in place of a line end's byte may be read as the CR's LF.
      if (at < content.size() && clean[at] != '\n') {
        EXPECT_EQ(plain.error(), kNulByte);
      }
      if (at == content.size()) {
        EXPECT_EQ(plain.error(), 0);
      }
      RealDisk().Close(plain_fd);
      RealDisk().Close(marked_fd);
    }
  }
}

}  // namespace
}  // namespace vox

namespace vox {
namespace {

// A reader holding lines across its refills: each line held reads back as
// it was wherever its bytes moved, and HeldFrom gives the file's own bytes
// or none, also past a line too long that no hold keeps.
TEST(LineReaderHoldTest, HeldLinesFollowTheirBytes) {
  std::string lf;
  for (int i = 0; i < 300; ++i) {
    lf += "line " + std::to_string(i) + std::string(static_cast<size_t>(i % 37), '.') + "\n";
    if (i == 150) lf += std::string(3000, 'L') + "\n";
  }
  std::string crlf;
  for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const struct {
    const char* name;
    size_t first;
    size_t large;
    size_t hold_every;  // a new hold from every so many lines' first
  } cases[] = {
      {"tiny blocks, long holds", 64, 128, 40},
      {"tiny blocks, short holds", 64, 64, 3},
      {"small blocks", 300, 1000, 17},
      {"blocks larger than the file", 65536, 65536, 10},
  };
  for (const std::string* content : {&lf, &crlf}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (content == &lf ? ", LF" : ", CR LF"));
      test::MemoryFile file(*content);
      LineReader reader(RealDisk(), file.fd(), LineCheck::kSource);
      reader.SetBlockSizes(c.first, c.large);
      std::vector<std::string_view> held;  // the views since the hold
      std::vector<std::string> expected;
      uint64_t moves = reader.moves();
      uint64_t offset = 0;  // of the next line in the file
      const size_t end_size = content == &lf ? 1 : 2;
      for (size_t n = 0;; ++n) {
        std::string_view line;
        size_t last_mark = 0;
        const ReadResult result = reader.ReadLine(&line, '&', &last_mark);
        if (reader.moves() != moves) {
          for (std::string_view& v : held) v = reader.Moved(v);
          reader.FollowedMoves();
          moves = reader.moves();
        }
        for (size_t i = 0; i < held.size(); ++i) ASSERT_EQ(held[i], expected[i]) << "line " << n;
        if (result == ReadResult::kEnd) break;
        const size_t whole = result == ReadResult::kTooLong ? 3000 : line.size();
        // The file's bytes from the line on, as far as the block holds them.
        for (uint64_t at = offset; at < offset + whole; at += 7) {
          const std::string_view bytes = reader.HeldFrom(at);
          EXPECT_EQ(bytes, std::string_view(*content).substr(static_cast<size_t>(at), bytes.size()))
              << "at " << at;
        }
        offset += whole + end_size;
        if (result != ReadResult::kLine) continue;
        if (n % c.hold_every == 0) {
          held.clear();
          expected.clear();
          reader.HoldFrom(line.data());
        }
        if (reader.InBuffer(line)) {
          held.push_back(line);
          expected.emplace_back(line);
        }
      }
      EXPECT_EQ(reader.error(), 0);
      EXPECT_EQ(offset, content->size());
    }
  }
}

}  // namespace
}  // namespace vox
