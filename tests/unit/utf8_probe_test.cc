/*
 * Checks that Utf8Probe passes a file's bytes on unchanged while it finds out whether they are
 * UTF-8 and records the answer in a TranslationText. The probe sits on top of a stack of disks
 * that shorten reads, refuse reads by position or fail after a given number of calls. The answer
 * is checked after everything has been read, or after DecideAhead() when it is wanted earlier.
 */
#include "utf8_probe.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "code_page.h"
#include "forwarding_disk.h"
#include "memory_file.h"
#include "short_reads_disk.h"
#include "translation_file.h"

namespace vox {
namespace {

// A descriptor that cannot be read by position, as a pipe.
class PipeLikeDisk final : public ForwardingDisk {
 public:
  using ForwardingDisk::ForwardingDisk;
  // Plain Read() is still forwarded, so bytes can only be had in order, and those the probe takes
  // ahead of its reader have to be kept for it.
  int ReadAt(Fd, char*, size_t, uint64_t, size_t*) override { return ESPIPE; }
};

// Fails every read from the `nth` on (1-based), by position or not.
class FailingFromDisk final : public ForwardingDisk {
 public:
  FailingFromDisk(Disk& inner, int nth) : ForwardingDisk(inner), nth_(nth) {}
  int Read(Fd fd, char* buffer, size_t size, size_t* got) override {
    // One counter serves both kinds of read, and failed calls count too, so once an error has
    // occurred it stays. With nth 4, three reads get through.
    if (++reads_ >= nth_) return EIO;
    return inner_.Read(fd, buffer, size, got);
  }
  int ReadAt(Fd fd, char* buffer, size_t size, uint64_t offset, size_t* got) override {
    if (++reads_ >= nth_) return EIO;
    return inner_.ReadAt(fd, buffer, size, offset, got);
  }

 private:
  int nth_;
  int reads_ = 0;
};

// Judged by whether text.utf8 is set. kCodePage is also the answer for plain ASCII, where not_utf8
// stays false.
enum class Answer { kCodePage, kUtf8 };

struct Case {
  const char* name;
  std::string content;
  Answer answer;
  bool not_utf8;  // bytes above 7Fh read as code page bytes
};

const std::vector<Case>& Cases() {
  // A mark at the very start settles the answer as UTF-8 even if invalid bytes follow; the same
  // three bytes later on do not. Without a mark, a single bad byte anywhere decides against UTF-8,
  // even 70000 bytes after a valid sequence, and so does a sequence cut off by the end.
  static const std::vector<Case> cases = {
      {"empty", "", Answer::kCodePage, false},
      {"ASCII", std::string(100000, 'a') + "\r\n", Answer::kCodePage, false},
      {"UTF-8",
       "a\r\n\xC2\xA1"
       "Adi\xC3\xB3s!\r\n",
       Answer::kUtf8, false},
      {"UTF-8 after a long ASCII part",
       std::string(70000, 'x') + "\xE2\x82\xAC" + std::string(70000, 'y'), Answer::kUtf8, false},
      {"code page bytes",
       "\xAD"
       "Adi\xA2s!\r\n",
       Answer::kCodePage, true},
      {"UTF-8, then code page bytes far on", "\xC3\xA9" + std::string(70000, 'z') + "\x81",
       Answer::kCodePage, true},
      {"a sequence cut at the end", "ok \xE2\x82", Answer::kCodePage, true},
      {"a mark, then code page bytes",
       "\xEF\xBB\xBF"
       "\x81\r\n",
       Answer::kUtf8, false},
      {"a mark alone", "\xEF\xBB\xBF", Answer::kUtf8, false},
      {"the mark's bytes later on", "x\xEF\xBB\xBF\x81", Answer::kCodePage, true},
  };
  return cases;
}

// Everything read through the probe, in reads of the reader's own size.
std::string ReadAll(Disk& disk, Fd fd) {
  std::string all;
  char buffer[4096];
  for (;;) {
    // Zeroed before each read, so that a failing read that leaves it alone ends the loop.
    size_t got = 0;
    EXPECT_EQ(disk.Read(fd, buffer, sizeof buffer, &got), 0);
    if (got == 0) return all;
    all.append(buffer, got);
  }
}

TEST(Utf8Probe, AnswersAndHandsOnEveryByteWhateverTheReadsAndTheDescriptor) {
  // The empty list stands for reads that are not shortened: it becomes a size of 1 MiB, more than
  // any content here. Size 1 splits every multi-byte sequence across reads.
  const std::vector<std::vector<size_t>> read_sizes = {{}, {1}, {2, 1}, {3, 5, 7}};
  for (const Case& c : Cases()) {
    for (const bool pipe : {false, true}) {
      for (const std::vector<size_t>& sizes : read_sizes) {
        SCOPED_TRACE(std::string(c.name) + (pipe ? ", pipe" : ", file") + ", sizes " +
                     std::to_string(sizes.size()));
        test::MemoryFile file(c.content);
        PipeLikeDisk pipe_disk(RealDisk());
        Disk& below = pipe ? static_cast<Disk&>(pipe_disk) : RealDisk();
        ShortReadsDisk short_reads(below, sizes.empty() ? std::vector<size_t>{1u << 20} : sizes);
        TranslationText text;
        Utf8Probe probe(short_reads, file.fd(), DefaultCodePage(), &text);
        EXPECT_EQ(ReadAll(probe, file.fd()), c.content);
        // Meaningful only after the reading above, during which the probe fills in text. The page
        // is set even when the answer is UTF-8.
        EXPECT_EQ(text.utf8 != nullptr, c.answer == Answer::kUtf8);
        EXPECT_EQ(text.not_utf8, c.not_utf8);
        EXPECT_EQ(text.page, &DefaultCodePage());
      }
    }
  }
}

TEST(Utf8Probe, DecidesAheadOfTheReaderWhenAskedTo) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    test::MemoryFile file(c.content);
    ShortReadsDisk short_reads(RealDisk(), {1});
    TranslationText text;
    Utf8Probe probe(short_reads, file.fd(), DefaultCodePage(), &text);
    // One byte read (above 7Fh in some cases, which decides there).
    std::string all;
    char first = 0;
    size_t got = 0;
    ASSERT_EQ(probe.Read(file.fd(), &first, 1, &got), 0);
    all.append(&first, got);
    // For the empty file nothing has been read by now, and for some others the first byte has
    // already brought the decision; the call must succeed in both situations. The bytes it looks
    // at must still reach ReadAll afterwards.
    EXPECT_EQ(probe.DecideAhead(), 0);
    EXPECT_EQ(text.utf8 != nullptr, c.answer == Answer::kUtf8);
    EXPECT_EQ(text.not_utf8, c.not_utf8);
    all += ReadAll(probe, file.fd());
    EXPECT_EQ(all, c.content);
  }
}

TEST(Utf8Probe, AReadErrorWhileLookingAheadEndsTheReading) {
  const std::string content = std::string(10, 'a') + "\xC3\xA9" + std::string(70000, 'b');
  for (const bool pipe : {false, true}) {
    test::MemoryFile file(content);
    PipeLikeDisk pipe_disk(RealDisk());
    Disk& below = pipe ? static_cast<Disk&>(pipe_disk) : RealDisk();
    // With reads of four bytes, the first two bring eight letters and the third brings two letters
    // and the sequence C3 A9. That one makes the probe look ahead, and the fourth read fails.
    ShortReadsDisk short_reads(below, {4});
    // The first reads arrive; one while the probe looks ahead fails.
    FailingFromDisk failing(short_reads, 4);
    TranslationText text;
    Utf8Probe probe(failing, file.fd(), DefaultCodePage(), &text);
    std::string all;
    int error = 0;
    for (;;) {
      char buffer[64];
      size_t got = 0;
      error = probe.Read(file.fd(), buffer, sizeof buffer, &got);
      if (error != 0 || got == 0) break;
      all.append(buffer, got);
    }
    EXPECT_EQ(error, EIO) << pipe;
    // Nothing from the block that held the first byte above 7Fh was handed on.
    EXPECT_EQ(all, std::string(8, 'a')) << pipe;
    // An unfinished look ahead must not leave an answer of UTF-8 behind.
    EXPECT_EQ(text.utf8, nullptr);
  }
}

}  // namespace
}  // namespace vox
