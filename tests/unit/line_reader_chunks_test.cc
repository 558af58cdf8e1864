// The line reader when reads return few bytes: every line end, every byte
// after a CR and every 210th character falls on a buffer boundary somewhere.
// Checked against the line rule applied one byte at a time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "line_reader.h"
#include "memory_output.h"
#include "short_reads_disk.h"
#include "temp_dir.h"

namespace vox {
namespace {

// Equality compares all three members, so a way of reading that cannot produce `whole` needs it
// filled in before the comparison; ReadAll does that.
struct Line {
  ReadResult result;
  std::string text;   // as ReadSourceLine gives it
  std::string whole;  // as CopySourceLine writes it
  bool operator==(const Line&) const = default;
};

// Prints the result and the two sizes instead of the bytes, because the contents hold NUL, 0xFF
// and line end characters.
std::ostream& operator<<(std::ostream& os, const Line& l) {
  return os << static_cast<int>(l.result) << ":" << l.text.size() << ":" << l.whole.size();
}

// The line rule one byte at a time; `whole` is the line without its line end.
std::vector<Line> Reference(const std::string& f) {
  // LF ends the lines only when the content has an LF and no CR at all. One CR anywhere makes CR
  // the end byte, so "a\nb\r\n" is the single line "a\nb".
  const char end_byte =
      f.find('\r') == std::string::npos && f.find('\n') != std::string::npos ? '\n' : '\r';
  std::vector<Line> lines;
  size_t pos = 0;
  // A final line end opens no further empty line: "a\r\n" gives one line, and empty content gives
  // none.
  while (pos < f.size()) {
    Line line{ReadResult::kLine, "", ""};
    while (pos < f.size() && f[pos] != end_byte) line.whole.push_back(f[pos++]);
    if (pos < f.size()) {
      ++pos;
      // The byte after a CR is dropped whatever it is, not just an LF: "a\rbc" gives "a" and "c".
      if (end_byte == '\r' && pos < f.size()) ++pos;
    }
    line.text = line.whole.substr(0, kLongLine);
    // The limit is inclusive: 209 characters give kLine, while 210 give kTooLong although `text`
    // still holds all of them.
    if (line.whole.size() >= kLongLine) line.result = ReadResult::kTooLong;
    lines.push_back(line);
  }
  return lines;
}

class LineReaderChunksTest : public ::testing::Test {
 protected:
  enum class Way { kString, kView, kCopy };

  // Every line, with `whole` taken from CopySourceLine for kCopy and else
  // from `expected`.
  std::vector<Line> ReadAll(const std::string& content, const std::vector<size_t>& sizes, Way way,
                            const std::vector<Line>& expected) {
    const bool copy = way == Way::kCopy;
    dir_.Write("f", content);
    const Fd fd = ::open((dir_ / "f").c_str(), O_RDONLY);
    ShortReadsDisk disk(RealDisk(), sizes);
    LineReader reader(disk, fd);
    test::MemoryOutput copies;
    std::vector<Line> lines;
    for (;;) {
      Line line{ReadResult::kEnd, "", ""};
      if (way == Way::kView) {
        std::string_view view;
        line.result = reader.ReadLine(&view);
        line.text.assign(view);
      } else {
        line.result =
            copy ? reader.CopySourceLine(&line.text, copies) : reader.ReadSourceLine(&line.text);
      }
      if (line.result == ReadResult::kEnd) break;
      // A byte that no content holds separates the copied lines.
      if (copy) copies.file().Write('\x01');
      if (!copy && lines.size() < expected.size()) line.whole = expected[lines.size()].whole;
      lines.push_back(line);
    }
    EXPECT_EQ(reader.error(), 0);
    ::close(fd);
    if (copy) {
      const std::string all = copies.Contents();
      size_t start = 0;
      for (Line& line : lines) {
        const size_t end = all.find('\x01', start);
        line.whole = all.substr(start, end - start);
        start = end + 1;
      }
    }
    return lines;
  }

  test::TempDir dir_;
};

TEST_F(LineReaderChunksTest, AgreesWithByteWiseReadingWhateverTheReadSizes) {
  // The sizes go from single bytes through both sides of 210 to more than a whole file: no content
  // here reaches 4096 bytes, being at most 2999 random ones or 12 lines of up to 216.
  const std::vector<std::vector<size_t>> read_sizes = {
      {1}, {2}, {3, 1}, {7, 211, 1, 2}, {209, 210, 211, 212}, {4096}, {1 << 20}};
  const char alphabet[] = {'a', ' ', '&', '\r', '\n', '\0', '\xFF'};
  // The fixed seed gives the same contents on every run, so the round number in a failure message
  // is enough to reproduce it.
  std::mt19937 random(99);
  for (int round = 0; round < 120; ++round) {
    std::string content;
    const size_t size = random() % 3000;
    const auto line_end_odds = static_cast<unsigned>(2 + random() % 500);
    for (size_t i = 0; i < size; ++i) {
      const auto r = static_cast<unsigned>(random() % line_end_odds);
      // Indexes 3 and 4 are CR and LF. The ordinary pick can also hit them, two times in seven, so
      // these contents consist mainly of short lines.
      content.push_back(r == 0 ? alphabet[3 + random() % 2] : alphabet[random() % 7]);
    }
    if (round % 2 == 1) {
      // Lines around the 210 limit.
      content.clear();
      // Lengths run from 205 to 214, on both sides of the limit. Rounds 1, 5, 9 and so on end
      // lines with CR LF, rounds 3, 7, 11 with LF.
      for (int line = 0; line < 12; ++line)
        content += std::string(205 + random() % 10, 'x') + (round % 4 == 1 ? "\r\n" : "\n");
    }
    // Without any CR the content is read as an LF file; in round 9, for example, this turns the CR
    // LF lines into LF lines.
    if (round % 3 == 0) std::erase(content, '\r');
    const std::vector<Line> expected = Reference(content);
    for (const auto& sizes : read_sizes) {
      ASSERT_EQ(ReadAll(content, sizes, Way::kString, expected), expected) << "round " << round;
      ASSERT_EQ(ReadAll(content, sizes, Way::kView, expected), expected)
          << "round " << round << " viewing";
      ASSERT_EQ(ReadAll(content, sizes, Way::kCopy, expected), expected)
          << "round " << round << " copying";
    }
  }
}

// Lines outside the groups are copied with CopySourceLine: every line whole,
// however long, without its line end.
TEST(CopySourceLine, CopiesEveryLineWhole) {
  const std::string a209(209, 'a'), a210(210, 'a'), a211(211, 'a');
  const std::string big = std::string(300000, 'b') + "\n" + std::string(1000, 'B');
  const struct {
    const char* name;
    std::string content;
    std::vector<ReadResult> results;
    std::string copy;  // what was copied, each line followed by CR LF
  } cases[] = {
      {"Short", "AB\r\nCD", {ReadResult::kLine, ReadResult::kLine}, "AB\r\nCD\r\n"},
      {"Empty line", "\r\n", {ReadResult::kLine}, "\r\n"},
      {"209", a209 + "\r\nx", {ReadResult::kLine, ReadResult::kLine}, a209 + "\r\nx\r\n"},
      {"210", a210 + "\r\nx", {ReadResult::kTooLong, ReadResult::kLine}, a210 + "\r\nx\r\n"},
      {"211 last", a211, {ReadResult::kTooLong}, a211 + "\r\n"},
      {"211 then CR at end", a211 + "\r", {ReadResult::kTooLong}, a211 + "\r\n"},
      {"Beyond the buffer, LF inside",
       big + "\r\nz\r\n",
       {ReadResult::kTooLong, ReadResult::kLine},
       big + "\r\nz\r\n"},
      {"LF file", a211 + "\nq\n", {ReadResult::kTooLong, ReadResult::kLine}, a211 + "\r\nq\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string& expected_copy = c.copy;
    test::TempDir dir;
    dir.Write("f", c.content);
    const Fd fd = ::open((dir / "f").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    LineReader reader(RealDisk(), fd);
    test::MemoryOutput copy;
    std::vector<ReadResult> results;
    std::string line;
    for (;;) {
      const ReadResult result = reader.CopySourceLine(&line, copy);
      if (result == ReadResult::kEnd) break;
      results.push_back(result);
      if (result == ReadResult::kTooLong) {
        EXPECT_EQ(line.size(), kLongLine);
      }
      copy.file().EndLine();
    }
    ::close(fd);
    EXPECT_EQ(results, c.results);
    const std::string copied = copy.Contents();
    EXPECT_EQ(copied.size(), expected_copy.size());
    EXPECT_TRUE(copied == expected_copy);
  }
}

// CopyLines writes what CopySourceLine and EndLine one line at a time write,
// whatever the read sizes, the check, the sink's line end and the count
// asked for; it deals with as many lines, refuses the same line, and leaves
// the reader where the line by line copy leaves it.
TEST(CopyLines, CopiesAsLineByLine) {
  struct Outcome {
    std::vector<uint64_t> done;  // each call's lines dealt with
    std::string copy;
    std::string after;  // the lines read after the copies, each followed by "|"
    int error = 0;
    uint64_t error_line = 0;
    bool operator==(const Outcome&) const = default;
  };
  const auto run = [](const std::string& path, const std::vector<size_t>& sizes, LineCheck check,
                      LineEnd end, const std::vector<uint64_t>& counts, bool by_runs) {
    const Fd fd = ::open(path.c_str(), O_RDONLY);
    ShortReadsDisk disk(RealDisk(), sizes);
    LineReader reader(disk, fd, check);
    test::MemoryOutput out(end);
    Outcome outcome;
    std::string line;
    for (const uint64_t count : counts) {
      uint64_t done = 0;
      if (by_runs) {
        done = reader.CopyLines(count, out);
      } else {
        for (; done < count && !reader.AtEnd(); ++done) {
          reader.CopySourceLine(&line, out);
          out.file().EndLine();
        }
      }
      outcome.done.push_back(done);
      // A line read between the copies, as a group's.
      std::string_view view;
      if (reader.ReadLine(&view) != ReadResult::kEnd) outcome.after.append(view).append("|");
    }
    outcome.copy = out.Contents();
    outcome.error = reader.error();
    outcome.error_line = reader.error_line();
    ::close(fd);
    return outcome;
  };
  const std::vector<std::vector<size_t>> read_sizes = {{1}, {3, 1}, {7, 211, 1, 2}, {1 << 20}};
  const std::vector<std::vector<uint64_t>> counts = {{1, 1, 1}, {2, 3}, {5, 40, 1}, {UINT64_MAX}};
  const char alphabet[] = {'a', ' ', '&', '"', '\r', '\n', '\0'};
  std::mt19937 random(7);
  test::TempDir dir;
  for (int round = 0; round < 60; ++round) {
    std::string content;
    if (round % 4 == 3) {
      // Lines around the 210 limit.
      for (int i = 0; i < 12; ++i) content += std::string(205 + random() % 10, 'x') + "\r\n";
    } else {
      // Mostly usual lines, now and then a NUL, a bare CR or LF.
      const size_t lines = random() % 80;
      for (size_t i = 0; i < lines; ++i) {
        const size_t length = random() % 90;
        for (size_t j = 0; j < length; ++j) {
          const auto r = static_cast<unsigned>(random() % 2000);
          content.push_back(r < 3 ? alphabet[4 + r] : alphabet[random() % 4]);
        }
        content += "\r\n";
      }
      if (round % 3 == 1) content.resize(content.size() - random() % 3);  // a cut last line
    }
    if (round % 2 == 0) std::erase(content, '\r');
    dir.Write("f", content);
    const std::string path = dir / "f";
    for (const LineCheck check : {LineCheck::kNone, LineCheck::kSource}) {
      for (const LineEnd end : {LineEnd::kCrLf, LineEnd::kLf}) {
        for (const auto& sizes : read_sizes) {
          // Reads of one or a few bytes make a system call each, slow under
          // an emulator: every fifth round takes them.
          if (sizes.front() <= 3 && round % 5 != 0) continue;
          for (const auto& count : counts) {
            SCOPED_TRACE(::testing::Message()
                         << "round " << round << " check " << static_cast<int>(check) << " end "
                         << static_cast<int>(end) << " reads " << sizes.front() << " counts "
                         << count.front());
            const Outcome expected = run(path, sizes, check, end, count, false);
            const Outcome got = run(path, sizes, check, end, count, true);
            ASSERT_EQ(got.done, expected.done);
            ASSERT_TRUE(got.copy == expected.copy);
            ASSERT_EQ(got.after, expected.after);
            ASSERT_EQ(got.error, expected.error);
            ASSERT_EQ(got.error_line, expected.error_line);
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace vox
