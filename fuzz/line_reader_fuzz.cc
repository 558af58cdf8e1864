// The line reader over arbitrary bytes, compared call by call with a plain
// byte-at-a-time reader of the same rule. The bytes come from a memfd or a
// file, and through a disk that hands out a few bytes per read, so that
// lines, line ends and long lines fall across every buffer edge.
//
// Input: byte 0 chooses the options, byte 1 the read sizes, the rest is the
// file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "failure.h"
#include "fuzz_check.h"
#include "fuzz_scratch.h"
#include "line_reader.h"
#include "memory_file.h"
#include "output_file.h"
#include "sandbox_disk.h"
#include "short_reads_disk.h"

namespace vox::fuzz {
namespace {

std::string_view ResultName(ReadResult r) {
  switch (r) {
    case ReadResult::kLine:
      return "line";
    case ReadResult::kTooLong:
      return "too long";
    case ReadResult::kEnd:
      return "end";
  }
  return "?";
}

// The line rule one byte at a time: a CR ends a line and the byte after it
// is dropped, whatever it is; in a file without CR but with an LF, an LF ends
// a line and nothing after it is dropped. A line keeps at most 210
// characters; 210 or more make it too long, and the rest up to its end is
// skipped. Checked, as sources are read, the first byte that the rule would
// not give back ends the file with a refusal: a NUL byte, an LF inside a line
// of a CR file, a CR followed by another byte than LF.
class ByteWiseReader {
 public:
  ByteWiseReader(std::string_view data, bool checked)
      : data_(data),
        lf_file_(data.find('\r') == std::string_view::npos &&
                 data.find('\n') != std::string_view::npos),
        checked_(checked) {}

  bool AtEnd() const { return pos_ >= data_.size() || refused_ != 0; }
  LineEnd line_end() const { return lf_file_ ? LineEnd::kLf : LineEnd::kCrLf; }
  int refused() const { return refused_; }
  uint64_t refused_line() const { return refused_ != 0 ? lines_ + 1 : 0; }

  // `raw` receives the whole line without its line end, however long.
  ReadResult Read(std::string* line, std::string* raw) {
    if (AtEnd()) return ReadResult::kEnd;
    line->clear();
    raw->clear();
    for (size_t i = 1;; ++i) {
      if (AtEnd()) break;
      const char b = Next();
      if (IsLineEnd(b)) {
        DropAfterCr(b);
        break;
      }
      if (Refuses(b)) return ReadResult::kEnd;
      if (i > kLongLine) {
        raw->push_back(b);
        while (!AtEnd()) {
          const char c = Next();
          if (IsLineEnd(c)) {
            DropAfterCr(c);
            break;
          }
          if (Refuses(c)) return ReadResult::kEnd;
          raw->push_back(c);
        }
        break;
      }
      line->push_back(b);
      raw->push_back(b);
    }
    if (refused_ != 0) return ReadResult::kEnd;
    ++lines_;
    return line->size() >= kLongLine ? ReadResult::kTooLong : ReadResult::kLine;
  }

 private:
  char Next() { return data_[pos_++]; }
  bool IsLineEnd(char b) const { return lf_file_ ? b == '\n' : b == '\r'; }
  bool Refuses(char b) {
    if (!checked_) return false;
    if (b == '\0') refused_ = kNulByte;
    if (b == '\n' && !lf_file_) refused_ = kBareLf;
    return refused_ != 0;
  }
  void DropAfterCr(char b) {
    if (b != '\r' || pos_ >= data_.size()) return;
    if (checked_ && data_[pos_] != '\n') {
      refused_ = kCrWithoutLf;
      return;
    }
    ++pos_;
  }

  std::string_view data_;
  bool lf_file_;
  bool checked_;
  int refused_ = 0;
  uint64_t lines_ = 0;
  size_t pos_ = 0;
};

enum class Call { kPlain, kWithRest, kCopy, kView };

struct Options {
  int source = 0;          // 0 memfd, 1 file, 2-3 memfd in small reads
  int calls = 0;           // 0-2 one kind of call, 3 all four kinds in turn
  int line_end_after = 7;  // ask line_end() after this many reads; 7 never
  bool check_at_end = false;
  bool checked = false;  // read as a source, with its refusals
  uint8_t sizes = 0;
};

Options ParseOptions(const uint8_t* data, size_t size) {
  Options o;
  if (size >= 1) {
    o.source = data[0] & 3;
    o.calls = (data[0] >> 2) & 3;
    o.line_end_after = (data[0] >> 4) & 7;
    o.check_at_end = (data[0] & 0x80) != 0;
  }
  if (size >= 2) {
    o.sizes = data[1];
    o.checked = (data[1] & 0x80) != 0;
  }
  return o;
}

void Compare(std::string_view file, Disk& disk, Fd fd, const Options& o) {
  LineReader reader(disk, fd, o.checked ? LineCheck::kSource : LineCheck::kNone);
  ByteWiseReader reference(file, o.checked);
  // Receives the rest of long lines, or the copies, in memory.
  SandboxDisk side;
  OutputFile side_out(side, 1, LineEnd::kCrLf);
  std::string side_expected;

  std::string line;
  std::string expected_line;
  std::string raw;
  const auto context = [&]() -> std::string {
    return "file \"" + Escape(file.substr(0, 600)) + "\"";
  };
  for (size_t n = 0; n <= file.size() + 1; ++n) {
    if (static_cast<size_t>(o.line_end_after) == n) {
      FUZZ_CHECK(reader.line_end() == reference.line_end(),
                 "line end decided wrongly after " + std::to_string(n) + " reads; " + context());
    }
    if (o.check_at_end) {
      FUZZ_CHECK(reader.AtEnd() == reference.AtEnd(),
                 "AtEnd differs after " + std::to_string(n) + " reads; " + context());
    }
    const Call call = o.calls == 3 ? static_cast<Call>(n % 4) : static_cast<Call>(o.calls);
    line = "unchanged";
    ReadResult got = ReadResult::kEnd;
    switch (call) {
      case Call::kPlain:
        got = reader.ReadSourceLine(&line);
        break;
      case Call::kWithRest:
        got = reader.ReadSourceLine(&line, &side_out);
        break;
      case Call::kCopy:
        got = reader.CopySourceLine(&line, side_out);
        break;
      case Call::kView: {
        std::string_view view;
        got = reader.ReadLine(&view);
        if (got != ReadResult::kEnd) line.assign(view);
        break;
      }
    }
    expected_line = "unchanged";
    const ReadResult want = reference.Read(&expected_line, &raw);
    const auto where = [&]() -> std::string {
      return "read " + std::to_string(n + 1) + "; " + context();
    };
    FUZZ_CHECK(got == want, std::string("result ") + std::string(ResultName(got)) + ", expected " +
                                std::string(ResultName(want)) + "; " + where());
    // A refused line and what went on the side for it are unspecified.
    if (reference.refused() != 0) break;
    FUZZ_CHECK(line == expected_line, "line \"" + Escape(line) + "\", expected \"" +
                                          Escape(expected_line) + "\"; " + where());
    if (want != ReadResult::kEnd) {
      if (call == Call::kCopy) side_expected += raw;
      if (call == Call::kWithRest && want == ReadResult::kTooLong)
        side_expected += raw.substr(kLongLine);
    }
    FUZZ_CHECK(side_out.Flush() == 0, "side output failed");
    const std::string& side_got = side.standard_output();
    FUZZ_CHECK(side_got == side_expected, "copied bytes \"" + Escape(side_got) + "\", expected \"" +
                                              Escape(side_expected) + "\"; " + where());
    if (want == ReadResult::kEnd) break;
  }
  FUZZ_CHECK(reader.ReadSourceLine(&line) == ReadResult::kEnd,
             "no end after the end; " + context());
  FUZZ_CHECK(reader.line_end() == reference.line_end(), "line end at the end; " + context());
  FUZZ_CHECK(reader.error() == reference.refused(),
             "error " + std::to_string(reader.error()) + ", expected " +
                 std::to_string(reference.refused()) + "; " + context());
  FUZZ_CHECK(reader.error_line() == reference.refused_line(),
             "refused at line " + std::to_string(reader.error_line()) + ", expected " +
                 std::to_string(reference.refused_line()) + "; " + context());
}

}  // namespace
}  // namespace vox::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vox::fuzz;
  const Options options = ParseOptions(data, size);
  const size_t skip = size < 2 ? size : 2;
  const std::string_view file(reinterpret_cast<const char*>(data) + skip, size - skip);

  if (options.source == 1) {
    const vox::test::ScratchDir& dir = Scratch();
    dir.Clear();
    dir.Write("in", file);
    vox::Fd fd = -1;
    FUZZ_CHECK(vox::RealDisk().OpenRead(dir.path() + "/in", &fd) == 0, "open scratch file");
    Compare(file, vox::RealDisk(), fd, options);
    vox::RealDisk().Close(fd);
    return 0;
  }
  vox::test::MemoryFile in(file);
  if (options.source == 0) {
    Compare(file, vox::RealDisk(), in.fd(), options);
  } else {
    const uint8_t b = options.sizes;
    vox::ShortReadsDisk choppy(vox::RealDisk(),
                               {1u + (b & 7u), 1u + ((b >> 3) & 3u), 1u + (b >> 5) * 40u});
    Compare(file, choppy, in.fd(), options);
  }
  return 0;
}
