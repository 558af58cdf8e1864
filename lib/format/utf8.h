// UTF-8 and the sources' code page: the two conversions and the check that
// decides how a translation file is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "code_page.h"

namespace vox {

inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD

// Code page bytes to UTF-8: one table lookup per byte above 7Fh.
class Utf8Encoder {
 public:
  explicit Utf8Encoder(const CodePage& page);

  // Appends `bytes` in UTF-8 to `out`. A byte the page does not define is
  // written as U+FFFD; returns how many there were.
  size_t Append(std::string_view bytes, std::string* out) const;
  const CodePage& page() const { return page_; }

 private:
  struct Sequence {
    char bytes[3];
    uint8_t size;
  };
  const CodePage& page_;
  Sequence upper_[128];
};

// UTF-8 to code page bytes: one table lookup per character above U+007F.
class Utf8Decoder {
 public:
  explicit Utf8Decoder(const CodePage& page);

  struct Result {
    bool converted = true;
    // When not: the character the page cannot hold, or 0 for bytes that are
    // not UTF-8; `at` is its byte offset in the text.
    char32_t refused = 0;
    size_t at = 0;
  };
  // Replaces `*out` with `text` in code page bytes. When a character cannot
  // be converted, `*out` holds what came before it.
  Result Convert(std::string_view text, std::string* out) const;
  const CodePage& page() const { return page_; }

 private:
  const CodePage& page_;
  unsigned char byte_of_[kCodePageCharacterLimit];  // 0: not in the page
};

// The length of the valid UTF-8 sequence at text[0], 0 when there is none
// (a stray continuation byte, an overlong form, a surrogate, a value beyond
// U+10FFFF, a sequence cut short). `*character` gets its value.
size_t Utf8SequenceAt(std::string_view text, char32_t* character);

// Whether `text` holds a character above U+007F that is valid UTF-8.
bool HoldsUtf8Sequence(std::string_view text);

// The check of a whole text handed over in pieces, whatever their edges:
// whether it is UTF-8 throughout and holds a character above U+007F.
class Utf8Check {
 public:
  // Returns whether the text is still valid UTF-8 after `piece`. An ASCII
  // piece costs one pass that looks at eight bytes at a time.
  bool Feed(std::string_view piece);
  // At the end of the text: a sequence cut short makes it invalid.
  bool Finish();
  bool valid() const { return valid_; }
  bool above_ascii() const { return above_ascii_; }

 private:
  char pending_[4] = {};  // the start of a sequence that the piece's edge cut
  size_t pending_size_ = 0;
  bool valid_ = true;
  bool above_ascii_ = false;
};

// "U+20AC": the form in which messages name a character.
std::string CharacterName(char32_t character);

}  // namespace vox
