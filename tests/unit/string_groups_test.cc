// Which lines hold a text string: a quote character anywhere in the line,
// found at every position and line length, and never outside the line.
#include "string_groups.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace vox {
namespace {

// Bytes that are no quote character but lie next to one in value, or differ
// from one only in the top bit: a faulty word test would take them for one.
constexpr std::string_view kNearQuotes = "!#&(\x07\x02\xA7\xA2\x67\x62`\x80\xFF";

TEST(HasQuote, QuoteAtEveryPositionOfEveryLength) {
  struct Case {
    char quote;
    char filler;
  };
  const Case cases[] = {
      {'\'', 'x'}, {'"', 'x'}, {'\'', ' '}, {'"', '\xA7'}, {'\'', '\xA2'},
  };
  for (const Case& c : cases) {
    for (size_t size = 1; size <= 80; ++size) {
      for (size_t at = 0; at < size; ++at) {
        std::string line(size, c.filler);
        line[at] = c.quote;
        EXPECT_TRUE(HasQuote(line)) << "size " << size << " quote at " << at;
      }
    }
  }
}

TEST(HasQuote, LinesWithoutQuoteOfEveryLength) {
  for (size_t size = 0; size <= 80; ++size) {
    std::string line;
    for (size_t i = 0; i < size; ++i) line += kNearQuotes[i % kNearQuotes.size()];
    EXPECT_FALSE(HasQuote(line)) << "size " << size;
    // Every byte value but the two quote characters.
    for (int byte = 0; byte < 256; ++byte) {
      if (byte == '\'' || byte == '"') continue;
      EXPECT_FALSE(HasQuote(std::string(size, static_cast<char>(byte))))
          << "size " << size << " byte " << byte;
    }
  }
}

// The line as a view into a larger text whose neighbouring bytes are quote
// characters: only the line's own bytes count.
TEST(HasQuote, LooksOnlyInsideTheLine) {
  for (size_t size = 0; size <= 80; ++size) {
    for (const char quote : {'\'', '"'}) {
      const std::string text =
          std::string(20, quote) + std::string(size, 'a') + std::string(20, quote);
      EXPECT_FALSE(HasQuote(std::string_view(text).substr(20, size))) << "size " << size;
    }
  }
}

TEST(HasQuote, RealLines) {
  struct Case {
    std::string_view line;
    bool has_quote;
  };
  const Case cases[] = {
      {"", false},
      {"   RETURN NIL", false},
      {"      @ 9, 18 SAY \"Any of press total report\"  && VOX(us)", true},
      {"*        ? 'Dei cliente elenco'  && VOX(it)", true},
      {"   x := 1  && VOX(de)", false},
      {"* A note on 'quoted' text in a comment line", true},
      {"   ? [bracketed text]  && VOX(us)", false},
      {"   x := 1  && it's here", true},
  };
  for (const Case& c : cases) EXPECT_EQ(HasQuote(c.line), c.has_quote) << c.line;
}

}  // namespace
}  // namespace vox
