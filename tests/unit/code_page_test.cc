/*
 * Checks the code page tables and the conversions built on them, from single bytes up to whole
 * texts. The tables are first compared with the system's iconv and searched for duplicates; the
 * round trip then relies on both, since a character held twice could not come back as the same
 * byte. The later tests fix how a refusal is reported: the character and its offset, or 0 and the
 * offset when the bytes are not UTF-8 at all. The last ones feed the UTF-8 check in pieces, as a
 * text read in blocks would arrive.
 */
#include "code_page.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "skip_on_windows.h"
#include "utf8.h"

#ifndef _WIN32
#include <iconv.h>
#endif

namespace vox {
namespace {

// The iconv name of each page, in the order of CodePages().
constexpr std::string_view kIconvNames[] = {
    "CP437",  "CP850",  "CP852",  "CP857",      "CP858",      "CP866",
    "CP1250", "CP1251", "CP1252", "ISO-8859-1", "ISO-8859-2", "ISO-8859-15",
};

#ifndef _WIN32
// The character iconv gives for `byte` in `page`; 0 when it refuses it.
char32_t IconvCharacter(iconv_t cd, unsigned char byte) {
  char in[1] = {static_cast<char>(byte)};
  unsigned char out[8] = {};
  char* in_at = in;
  char* out_at = reinterpret_cast<char*>(out);
  size_t in_left = 1;
  size_t out_left = sizeof out;
  // Puts the descriptor back into its initial state, so that a byte refused before cannot affect
  // this one.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &in_at, &in_left, &out_at, &out_left) == static_cast<size_t>(-1)) return 0;
  // Exactly one UTF-32 character is four bytes; anything else counts as refused.
  if (sizeof out - out_left != 4) return 0;
  // Big-endian, so the first byte is the highest: 00 00 20 AC gives 0x20AC.
  return static_cast<char32_t>(out[0]) << 24 | static_cast<char32_t>(out[1]) << 16 |
         static_cast<char32_t>(out[2]) << 8 | out[3];
}
#endif

TEST(CodePages, EveryTableIsWhatTheSystemsIconvGives) {
  VOX_SKIP_ON_WINDOWS("iconv is a POSIX library");
#ifndef _WIN32
  // The names are matched to the pages by index, so a differing count has to stop the test before
  // the loop.
  ASSERT_EQ(CodePages().size(), std::size(kIconvNames));
  for (size_t p = 0; p < CodePages().size(); ++p) {
    const CodePage& page = CodePages()[p];
    const std::string name(kIconvNames[p]);
    // The byte order is named outright, so that iconv puts no byte order mark before the
    // character.
    iconv_t cd = iconv_open("UTF-32BE", name.c_str());
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(static_cast<intptr_t>(-1))) << name;
    for (int b = 0; b < 256; ++b) {
      const auto byte = static_cast<unsigned char>(b);
      // An undefined byte is 0 on both sides: in the page's table and as the answer to a refusal
      // by iconv.
      EXPECT_EQ(static_cast<char32_t>(page.Character(byte)), IconvCharacter(cd, byte))
          << page.name << " byte " << b;
    }
    iconv_close(cd);
  }
#endif
}

TEST(CodePages, NoCharacterTwiceAndAllBelowTheLimit) {
  for (const CodePage& page : CodePages()) {
    bool seen[kCodePageCharacterLimit] = {};
    for (int b = 0; b < 256; ++b) {
      const char16_t c = page.Character(static_cast<unsigned char>(b));
      // 0 marks an undefined byte and may repeat; only for byte 0 is it a real character.
      if (c == 0 && b != 0) continue;
      // Has to stop the test before the character is used as an index into seen.
      ASSERT_LT(c, kCodePageCharacterLimit) << page.name;
      EXPECT_FALSE(seen[c]) << page.name << " byte " << b;
      seen[c] = true;
    }
  }
}

TEST(CodePages, EveryDefinedByteGoesToUtf8AndBack) {
  for (const CodePage& page : CodePages()) {
    const Utf8Encoder encoder(page);
    const Utf8Decoder decoder(page);
    std::string all;
    // Starts at 1 because the character of byte 0 cannot be told from the mark of an undefined
    // byte.
    for (int b = 1; b < 256; ++b) {
      const auto byte = static_cast<unsigned char>(b);
      if (page.Character(byte) != 0) all.push_back(static_cast<char>(byte));
    }
    std::string utf8;
    // Append returns how many bytes had no character in the page; all was built without such
    // bytes, so 0 is expected.
    EXPECT_EQ(encoder.Append(all, &utf8), 0u) << page.name;
    Utf8Check check;
    EXPECT_TRUE(check.Feed(utf8) && check.Finish()) << page.name;
    std::string back;
    EXPECT_TRUE(decoder.Convert(utf8, &back).converted) << page.name;
    EXPECT_EQ(back, all) << page.name;
    // Byte by byte as well: each character alone.
    for (char c : all) {
      std::string one;
      encoder.Append(std::string_view(&c, 1), &one);
      char32_t character = 0;
      // The returned length must cover the whole string: one byte gives one sequence and nothing
      // after it.
      ASSERT_EQ(Utf8SequenceAt(one, &character), one.size()) << page.name;
      EXPECT_EQ(character, page.Character(static_cast<unsigned char>(c))) << page.name;
    }
  }
}

TEST(CodePages, AnUndefinedByteIsWrittenAsTheReplacementWhichComesBackRefused) {
  const CodePage* page = FindCodePage("1252");
  ASSERT_NE(page, nullptr);
  const Utf8Encoder encoder(*page);
  std::string utf8;
  // The literal is split because a hex escape takes in every hex digit after it, and b is one.
  // Both undefined bytes are counted, and each is written as U+FFFD.
  EXPECT_EQ(encoder.Append("a\x81"
                           "b\x8D",
                           &utf8),
            2u);
  EXPECT_EQ(utf8,
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD");
  std::string back;
  const Utf8Decoder::Result result = Utf8Decoder(*page).Convert(utf8, &back);
  EXPECT_FALSE(result.converted);
  EXPECT_EQ(result.refused, 0xFFFDu);
  // The offset counts bytes of the UTF-8 text: the "a" at 0 is fine, the replacement starts at 1.
  EXPECT_EQ(result.at, 1u);
  // The C1 control of the same value is no character of the page either.
  EXPECT_EQ(Utf8Decoder(*page).Convert("\xC2\x81", &back).refused, 0x81u);
}

// Refused is the character itself, at is the byte where it starts. In the first case "Preis: 5 "
// takes 9 bytes, so the euro sign stands at 9.
TEST(CodePages, ACharacterThePageCannotHoldIsRefusedWithItsOffset) {
  const struct {
    const char* page;
    std::string_view text;
    char32_t refused;
    size_t at;
  } cases[] = {
      {"437", "Preis: 5 \xE2\x82\xAC", 0x20AC, 9},  // the euro sign
      {"850", "\xE2\x82\xAC", 0x20AC, 0},           // 850 has none, 858 has it
      {"1252", "\xD0\x96", 0x0416, 0},              // a Cyrillic letter
      {"866", "\xC3\xA9t\xC3\xA9", 0x00E9, 0},      // no accented Latin letters
      {"437", "\xF0\x9F\x98\x80", 0x1F600, 0},      // beyond the limit of every page
      {"8859-1", "\xE2\x82\xAC", 0x20AC, 0},        // -1 has no euro sign, -15 has
  };
  for (const auto& c : cases) {
    const CodePage* page = FindCodePage(c.page);
    ASSERT_NE(page, nullptr) << c.page;
    std::string out;
    const Utf8Decoder::Result result = Utf8Decoder(*page).Convert(c.text, &out);
    EXPECT_FALSE(result.converted) << c.page;
    EXPECT_EQ(result.refused, c.refused) << c.page;
    EXPECT_EQ(result.at, c.at) << c.page;
  }
  std::string out;
  EXPECT_TRUE(Utf8Decoder(*FindCodePage("858")).Convert("\xE2\x82\xAC", &out).converted);
  EXPECT_EQ(out, "\xD5");
  // The same string is passed again and must then hold "\xA4" alone: Convert replaces its output,
  // where the encoder's Append adds to it.
  EXPECT_TRUE(Utf8Decoder(*FindCodePage("8859-15")).Convert("\xE2\x82\xAC", &out).converted);
  EXPECT_EQ(out, "\xA4");
}

// Accepted are the plain name, the 8859 pages with "iso" or "ISO-" before them, and the numbers
// 28591 and 28605. A prefix on another page, a blank or a letter at the end, or a part number left
// out finds nothing.
TEST(CodePages, SpellingsOfTheSwitch) {
  const struct {
    const char* spelling;
    const char* page;  // nullptr: none
  } cases[] = {
      {"437", "437"},       {"850", "850"},           {"1252", "1252"},
      {"8859-1", "8859-1"}, {"iso8859-2", "8859-2"},  {"ISO-8859-15", "8859-15"},
      {"28591", "8859-1"},  {"28605", "8859-15"},     {"iso8859-15", "8859-15"},
      {"", nullptr},        {"999", nullptr},         {"437 ", nullptr},
      {"cp437", nullptr},   {"8859", nullptr},        {"ISO437", nullptr},
      {"1252x", nullptr},   {"ISO--8859-1", nullptr},
  };
  for (const auto& c : cases) {
    const CodePage* page = FindCodePage(c.spelling);
    if (c.page == nullptr) {
      EXPECT_EQ(page, nullptr) << c.spelling;
    } else {
      ASSERT_NE(page, nullptr) << c.spelling;
      EXPECT_EQ(page->name, c.page) << c.spelling;
    }
  }
  EXPECT_EQ(DefaultCodePage().name, "437");
}

TEST(Utf8Decoding, BytesThatAreNotUtf8AreRefusedWhereTheyStand) {
  const struct {
    std::string_view text;
    size_t at;
  } cases[] = {
      {"ab\x80", 2},            // a stray continuation byte
      {"\xC3", 0},              // cut short at the end
      {"\xC3(", 0},             // lead without its continuation
      {"\xC0\xAF", 0},          // overlong
      {"\xE0\x80\xAF", 0},      // overlong, three bytes
      {"\xED\xA0\x80", 0},      // a surrogate
      {"\xF4\x90\x80\x80", 0},  // beyond U+10FFFF
      {"\xFF", 0},              // never in UTF-8
      {"x\xC3\xA9\xE9", 3},     // valid, then code page bytes
  };
  const Utf8Decoder decoder(DefaultCodePage());
  for (const auto& c : cases) {
    std::string out;
    const Utf8Decoder::Result result = decoder.Convert(c.text, &out);
    EXPECT_FALSE(result.converted) << testing::PrintToString(std::string(c.text));
    // 0 tells malformed bytes from a proper character that the page does not hold.
    EXPECT_EQ(result.refused, 0u) << testing::PrintToString(std::string(c.text));
    // In the last case "x" takes one byte and the valid pair two, so the bad byte stands at 3.
    EXPECT_EQ(result.at, c.at) << testing::PrintToString(std::string(c.text));
  }
}

TEST(Utf8Check, WholeTextsCutAtEveryPlace) {
  const struct {
    std::string_view text;
    bool valid;
    bool above_ascii;
  } cases[] = {
      {"", true, false},
      {"plain ASCII, longer than eight bytes", true, false},
      {"\xC2\xA1"
       "Adi\xC3\xB3s!",
       true, true},
      {"box \xE2\x94\x80 and \xF0\x9F\x98\x80", true, true},
      {"\xA1"
       "Adi\xA2s!",
       false, false},                           // code page 437 bytes
      {"ok \xC3\xB3, then \xA2", false, true},  // mixed
      {"ends cut \xE2\x94", false, true},
      {"\xEF\xBB\xBF"
       "mark only",
       true, true},
  };
  for (const auto& c : cases) {
    // Two cuts give three pieces, empty ones included, so a three-byte sequence is also fed one
    // byte at a time. The verdict must not depend on where the cuts fall.
    for (size_t cut = 0; cut <= c.text.size(); ++cut) {
      for (size_t second = cut; second <= c.text.size(); ++second) {
        Utf8Check check;
        check.Feed(c.text.substr(0, cut));
        check.Feed(c.text.substr(cut, second - cut));
        check.Feed(c.text.substr(second));
        EXPECT_EQ(check.Finish(), c.valid) << testing::PrintToString(std::string(c.text)) << cut;
        // For a text that is not valid the third column is not compared.
        if (c.valid) {
          EXPECT_EQ(check.above_ascii(), c.above_ascii);
        }
      }
    }
  }
}

TEST(Utf8Check, HoldsUtf8Sequence) {
  EXPECT_FALSE(HoldsUtf8Sequence("plain"));
  EXPECT_FALSE(
      HoldsUtf8Sequence("\xA1"
                        "Adi\xA2s!"));
  // One complete sequence is enough, even where a stray byte before it makes the whole text
  // invalid.
  EXPECT_TRUE(
      HoldsUtf8Sequence("\xA1"
                        "Adi\xC3\xB3s!"));
  EXPECT_TRUE(HoldsUtf8Sequence("\xE2\x82\xAC"));
}

// At least four hex digits, filled up with zeros: 0xE9 gives U+00E9, while 0x1F600 keeps its five.
TEST(Utf8Check, CharacterName) {
  EXPECT_EQ(CharacterName(0x20AC), "U+20AC");
  EXPECT_EQ(CharacterName(0xE9), "U+00E9");
  EXPECT_EQ(CharacterName(0x1F600), "U+1F600");
}

}  // namespace
}  // namespace vox
