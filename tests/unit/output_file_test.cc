#include "output_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "faulty_disk.h"
#include "temp_dir.h"

namespace vox {
namespace {

using test::ReadFile;
using test::TempDir;

// Taken from the class, so the sizes below stay on the buffer's edge if its capacity changes.
constexpr size_t kBuffer = OutputFile::kBufferSize;

class OutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(RealDisk().CreateExclusive(Path(), 0600, &fd_), 0); }
  // The test closes the descriptor itself, after its OutputFile is gone and before tmp_ is
  // destroyed.
  void TearDown() override { RealDisk().Close(fd_); }
  std::string Path(const char* name = "out") const { return tmp_ / name; }
  std::string Written() const { return ReadFile(Path()); }

  TempDir tmp_;
  FaultyDisk disk_{RealDisk()};
  Fd fd_ = -1;
};

TEST_F(OutputFileTest, LineEnds) {
  const struct {
    LineEnd end;
    const char* expected;
  } cases[] = {{LineEnd::kCrLf, "one\r\n\r\ntwo\r\n"}, {LineEnd::kLf, "one\n\ntwo\n"}};
  for (const auto& c : cases) {
    TempDir tmp;
    Fd fd = -1;
    ASSERT_EQ(RealDisk().CreateExclusive(tmp / "f", 0600, &fd), 0);
    {
      OutputFile out(disk_, fd, c.end);
      EXPECT_EQ(out.line_end(), c.end);
      out.WriteLine("one");
      // With nothing written since the last line end, this gives the empty line in the expected
      // text.
      out.EndLine();
      out.Write("tw");
      out.Write('o');
      out.EndLine();
    }  // the destructor flushes
    // Must follow the inner scope: the destructor's flush still needs the open descriptor.
    RealDisk().Close(fd);
    EXPECT_EQ(ReadFile(tmp / "f"), c.expected);
  }
  EXPECT_EQ(LineEndText(LineEnd::kCrLf), "\r\n");
  EXPECT_EQ(LineEndText(LineEnd::kLf), "\n");
}

// Pieces of sizes around the buffer's capacity come out whole and in order.
TEST_F(OutputFileTest, WritesOfEverySizeKeepTheirOrder) {
  const std::vector<std::vector<size_t>> cases = {
      {1, kBuffer - 1, 1},      // fills the buffer exactly, then one more
      {kBuffer},                // exactly the buffer
      {10, kBuffer},            // buffered bytes first, then a large piece
      {kBuffer - 5, 10},        // does not fit the rest of the buffer
      {3 * kBuffer + 7, 2, 1},  // larger than the buffer
      {kBuffer / 2, kBuffer / 2, kBuffer / 2},
  };
  for (const auto& sizes : cases) {
    TempDir tmp;
    Fd fd = -1;
    ASSERT_EQ(RealDisk().CreateExclusive(tmp / "f", 0600, &fd), 0);
    std::string expected;
    {
      OutputFile out(disk_, fd, LineEnd::kCrLf);
      char fill = 'a';
      // Each piece gets the next letter, so a swap shows: {10, kBuffer} must read back as ten "a"
      // and then kBuffer "b".
      for (size_t size : sizes) {
        const std::string piece(size, fill);
        expected += piece;
        out.Write(piece);
        fill = static_cast<char>(fill + 1);
      }
      EXPECT_EQ(out.Flush(), 0);
    }
    RealDisk().Close(fd);
    EXPECT_EQ(ReadFile(tmp / "f"), expected) << sizes.size() << " pieces, first " << sizes[0];
  }
}

TEST_F(OutputFileTest, SingleCharactersAcrossTheBufferBoundary) {
  std::string expected;
  {
    OutputFile out(disk_, fd_, LineEnd::kLf);
    // Crosses the boundary twice and leaves a partial buffer that only the destructor brings out.
    for (size_t i = 0; i < kBuffer * 2 + 3; ++i) {
      const char c = static_cast<char>('0' + i % 10);
      out.Write(c);
      expected += c;
    }
  }
  EXPECT_EQ(Written(), expected);
}

// Takes every write whole and keeps its size.
class RecordedWrites final : public ByteDestination {
 public:
  int Write(const char* data, size_t size) override {
    bytes.append(data, size);
    sizes.push_back(size);
    return 0;
  }
  std::string bytes;
  std::vector<size_t> sizes;
};

// Lines of every length, characters, rooms filled in place (the largest a
// room may be among them) and now and then a flush: the bytes come out
// whole and in order, and while no room takes more than the buffer holds
// beside what it kept, every write but a flush's and the last ends where a
// unit of the whole output ends, also after a flush that did not.
TEST(OutputFileUnits, WritesOfFullBuffersEndAtWholeUnits) {
  constexpr size_t kUnit = OutputFile::kHandOverUnit;
  const struct {
    const char* name;
    size_t largest_room;  // the largest room asked for, now and then
    bool flushes;
    bool whole_units;
  } cases[] = {{"short pieces", 300, false, true},
               {"short pieces and flushes", 300, true, true},
               {"rooms of a unit", kUnit, true, true},
               {"rooms of all but a unit", kBuffer - kUnit, true, true},
               {"rooms of a buffer", kBuffer, false, false}};
  for (const auto& c : cases) {
    RecordedWrites destination;
    std::vector<bool> by_flush;  // for each write, whether a flush made it
    std::string expected;
    {
      OutputFile out(destination, LineEnd::kCrLf);
      size_t flush_at = kBuffer / 2 + 777;
      uint32_t state = 12345;
      const auto next = [&state](uint32_t bound) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % bound;
      };
      while (expected.size() < 4 * kBuffer + 1000) {
        const char fill = static_cast<char>('a' + next(26));
        const size_t size = next(200);
        switch (next(5)) {
          case 0:
            out.WriteLine(std::string(size, fill));
            expected += std::string(size, fill) + "\r\n";
            break;
          case 1:
            out.Write(std::string(size, fill));
            expected += std::string(size, fill);
            break;
          case 2:
            out.Write(fill);
            expected += fill;
            break;
          case 3:
            // Flushes apart by more than a buffer, none at a unit's end.
            if (c.flushes && expected.size() >= flush_at) {
              EXPECT_EQ(out.Flush(), 0);
              by_flush.resize(destination.sizes.size(), true);
              flush_at = expected.size() + kBuffer + 12345;
            }
            out.EndLine();
            expected += "\r\n";
            break;
          default: {
            // Now and then the largest room, else a short one.
            const size_t room = next(50) == 0 ? c.largest_room : size;
            std::memset(out.Room(room), fill, room);
            out.Wrote(room);
            expected += std::string(room, fill);
          }
        }
        by_flush.resize(destination.sizes.size(), false);
      }
      EXPECT_EQ(out.Flush(), 0);
    }
    EXPECT_EQ(destination.bytes, expected) << c.name;
    ASSERT_GE(destination.sizes.size(), 2u) << c.name;
    by_flush.resize(destination.sizes.size(), true);
    if (c.flushes) {
      EXPECT_NE(std::count(by_flush.begin(), by_flush.end() - 1, true), 0) << c.name;
    }
    if (!c.whole_units) continue;
    size_t end = 0;
    for (size_t i = 0; i < destination.sizes.size(); ++i) {
      end += destination.sizes[i];
      EXPECT_NE(destination.sizes[i], 0u) << c.name << ", write " << i;
      if (by_flush[i]) continue;
      EXPECT_EQ(end % kUnit, 0u) << c.name << ", write " << i;
    }
  }
}

TEST_F(OutputFileTest, SmallLinesAreCollectedIntoFewWrites) {
  OutputFile out(disk_, fd_, LineEnd::kCrLf);
  // Each line is 12 characters plus CR LF, 14000 bytes in all; the zero count below needs a buffer
  // that holds them.
  for (int i = 0; i < 1000; ++i) out.WriteLine("a short line");
  EXPECT_EQ(disk_.operations(), 0u);  // all still in the buffer
  EXPECT_EQ(out.Flush(), 0);
  EXPECT_EQ(disk_.operations(), 1u);
  EXPECT_EQ(out.Flush(), 0);  // nothing left to write
  EXPECT_EQ(disk_.operations(), 1u);
  EXPECT_EQ(Written().size(), 1000u * 14);
}

TEST_F(OutputFileTest, RecordingKeepsTheFirstErrorAndDropsLaterOutput) {
  OutputFile out(disk_, fd_, LineEnd::kCrLf, OutputFile::OnError::kRecord);
  out.WriteLine("before");
  EXPECT_EQ(out.Flush(), 0);
  // Counting starts here: the flush above has already written once, and the next write is the one
  // to fail.
  disk_.FailNthOf(DiskOp::kWrite, 1, ENOSPC);
  out.WriteLine("lost");
  EXPECT_EQ(out.Flush(), ENOSPC);
  EXPECT_EQ(out.error(), ENOSPC);
  // Taken after the failure, so an equal count later proves that no further write was even tried.
  const uint64_t writes = disk_.operations();

  // Later output goes nowhere, even when the disk would take it again.
  out.WriteLine("dropped");
  out.Write(std::string(3 * kBuffer, 'x'));
  EXPECT_EQ(out.Flush(), ENOSPC);
  EXPECT_EQ(disk_.operations(), writes);
  EXPECT_EQ(Written(), "before\r\n");
}

TEST_F(OutputFileTest, ThrowingModeThrowsTheErrno) {
  const struct {
    const char* what;
    std::function<void(OutputFile&)> act;
  } cases[] = {
      {"flush",
       [](OutputFile& out) {
         out.WriteLine("x");
         out.Flush();
       }},
      {"large write", [](OutputFile& out) { out.Write(std::string(kBuffer + 1, 'x')); }},
      {"full buffer",
       [](OutputFile& out) {
         // The "<=" makes kBuffer + 1 characters, one more than fits, so a write happens without a
         // Flush.
         for (size_t i = 0; i <= kBuffer; ++i) out.Write('x');
       }},
  };
  for (const auto& c : cases) {
    // A fresh disk per case arms the failure anew; fd_ can be shared because no case gets a byte
    // into the file.
    FaultyDisk disk(RealDisk());
    disk.FailNthOf(DiskOp::kWrite, 1, EPIPE);
    OutputFile out(disk, fd_, LineEnd::kCrLf, OutputFile::OnError::kThrow);
    try {
      c.act(out);
      ADD_FAILURE() << c.what << ": nothing thrown";
    } catch (const OutputError& failure) {
      EXPECT_EQ(failure.error, EPIPE) << c.what;
    }
    EXPECT_EQ(out.error(), EPIPE) << c.what;
    // The output stays broken: a later write that reaches the disk throws too.
    EXPECT_THROW(out.Write(std::string(kBuffer + 1, 'y')), OutputError) << c.what;
  }
  EXPECT_EQ(Written(), "");
}

TEST_F(OutputFileTest, DestructorSwallowsTheFailureOfItsLastFlush) {
  disk_.FailNthOf(DiskOp::kWrite, 1, EIO);
  EXPECT_NO_THROW({
    OutputFile out(disk_, fd_, LineEnd::kCrLf, OutputFile::OnError::kThrow);
    out.WriteLine("buffered");
  });
  // Without this check, a destructor that skipped its flush would pass too, as the file is empty
  // either way.
  EXPECT_TRUE(disk_.fired());
  EXPECT_EQ(Written(), "");
}

}  // namespace
}  // namespace vox
