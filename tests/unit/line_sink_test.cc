#include "line_sink.h"

#include <gtest/gtest.h>

#include <string>

#include "memory_output.h"
#include "tagged_line.h"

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

// Every way of writing, where the buffer holds from none to a few bytes
// less than it can and where it holds a text larger than it: the bytes come
// out whole and in order, the line ends as the sink's.
TEST(LineSink, EveryWriteAtTheEndOfTheBuffer) {
  constexpr size_t kBuffer = LineSink::kBufferSize;
  const struct {
    const char* name;
    void (*write)(LineSink& sink);
    std::string (*expected)(const std::string& eol);
  } writes[] = {
      {"a text", [](LineSink& sink) { sink.Write("abc"); },
       [](const std::string&) { return std::string("abc"); }},
      {"a character", [](LineSink& sink) { sink.Write('c'); },
       [](const std::string&) { return std::string("c"); }},
      {"a line end", [](LineSink& sink) { sink.EndLine(); },
       [](const std::string& eol) { return eol; }},
      {"a line", [](LineSink& sink) { sink.WriteLine("line"); },
       [](const std::string& eol) { return "line" + eol; }},
      {"a tagged line in its room",
       [](LineSink& sink) { WriteTaggedLine(sink, '*', " ? 'x'", "VOX(de)"); },
       [](const std::string& eol) { return "* ? 'x'  && VOX(de)" + eol; }},
      {"a text larger than the buffer",
       [](LineSink& sink) { sink.Write(std::string(kBuffer + 3, 'L')); },
       [](const std::string&) { return std::string(kBuffer + 3, 'L'); }},
  };
  for (const LineEnd end : {LineEnd::kCrLf, LineEnd::kLf}) {
    const std::string eol(LineEndText(end));
    for (const auto& w : writes) {
      for (size_t left = 0; left <= 24; ++left) {
        test::MemoryOutput out(end);
        const std::string fill(kBuffer - left, 'f');
        out.file().Write(fill);
        w.write(out.file());
        out.file().WriteLine("next");
        // A sink that had run past its buffer would take this past it too.
        const std::string after(kBuffer - 1, 'g');
        out.file().Write(after);
        EXPECT_EQ(out.Contents(), fill + w.expected(eol) + "next" + eol + after)
            << w.name << ", left " << left << ", eol " << eol.size();
      }
    }
  }
}

}  // namespace
}  // namespace vox
