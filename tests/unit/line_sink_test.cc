#include "line_sink.h"

#include <gtest/gtest.h>

#include <string>

#include "memory_output.h"

namespace vox {
namespace {

// Every size up to past the largest copied by moves of 16 bytes, by both
// copies: the bytes arrive in order and nothing before or after them is
// touched.
TEST(CopyLineBytes, EverySizeExactly) {
  std::string from(160, 0);
  for (size_t i = 0; i < from.size(); ++i) from[i] = static_cast<char>('!' + i % 90);
  using Copy = void (*)(char*, const char*, size_t);
  const Copy copies[] = {[](char* to, const char* f, size_t n) { CopyLineBytes(to, f, n); },
                         [](char* to, const char* f, size_t n) { CopyLineOrShortBytes(to, f, n); }};
  for (const Copy copy : copies) {
    for (size_t size = 0; size <= 140; ++size) {
      std::string to(size + 32, '#');
      copy(to.data() + 16, from.data() + 3, size);
      const std::string expected =
          std::string(16, '#') + from.substr(3, size) + std::string(16, '#');
      EXPECT_EQ(to, expected) << size;
    }
  }
}

// A line whose text fits the buffer but whose line end does not, and the
// sizes around it: the buffer is handed over in the right place.
TEST(LineSinkWriteLine, AtTheEndOfTheBuffer) {
  constexpr size_t kBuffer = LineSink::kBufferSize;
  for (const LineEnd end : {LineEnd::kCrLf, LineEnd::kLf}) {
    const std::string eol(LineEndText(end));
    for (size_t left = 0; left <= 4; ++left) {
      for (size_t size = 0; size + 1 <= left + 3; ++size) {
        test::MemoryOutput out(end);
        const std::string fill(kBuffer - left, 'f');
        const std::string line(size, 'x');
        out.file().Write(fill);
        out.file().WriteLine(line);
        out.file().WriteLine("next");
        EXPECT_EQ(out.Contents(), fill + line + eol + "next" + eol)
            << "left " << left << ", line " << size << ", eol " << eol.size();
      }
    }
  }
}

}  // namespace
}  // namespace vox
