/*
 * Converts between a single-byte code page and UTF-8 and tests whether text is UTF-8. Classify
 * judges one sequence at a time for the decoder, the sequence tests and the piecewise check, so
 * they agree on what is valid. Stretches below 80h are copied or skipped unchanged. The encoder
 * and decoder fill their tables from the page's 128 upper entries on construction; Utf8Check
 * carries state between calls, so pieces must arrive in text order, with Finish last.
 */
#include "utf8.h"

#include <cstdio>
#include <cstring>

namespace vox {
namespace {

constexpr uint64_t kHighBits = 0x8080808080808080u;

// Index of the first byte above 7Fh in p[from, n), or n; eight at a time.
size_t SkipAscii(const unsigned char* p, size_t from, size_t n) {
  size_t i = from;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    // The mask only tells that one of the eight bytes is high, whatever the byte order; the loop
    // below finds which, and also handles a tail under eight bytes.
    if ((w & kHighBits) != 0) break;
  }
  while (i < n && p[i] < 0x80) ++i;
  return i;
}

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

constexpr int kCutShort = -1;

// The length of the sequence at p[0] (a byte above 7Fh), 0 when it is not
// UTF-8, kCutShort when its first `n` bytes are right but more are needed.
int Classify(const unsigned char* p, size_t n, char32_t* character) {
  const unsigned char b0 = p[0];
  int size;
  unsigned char low = 0x80;  // the range of the second byte
  unsigned char high = 0xBF;
  char32_t value;
  // C0 and C1 are left out because they could only begin overlong forms of ASCII.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    size = 2;
    value = b0 & 0x1Fu;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    size = 3;
    value = b0 & 0x0Fu;
    if (b0 == 0xE0) low = 0xA0;   // overlong below
    if (b0 == 0xED) high = 0x9F;  // surrogates above
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    size = 4;
    value = b0 & 0x07u;
    if (b0 == 0xF0) low = 0x90;
    if (b0 == 0xF4) high = 0x8F;  // beyond U+10FFFF above
  } else {
    return 0;
  }
  for (int k = 1; k < size; ++k) {
    // Tested byte by byte, so a wrong byte wins over a missing one: E2 82 alone is cut short, but
    // E2 41 gives 0.
    if (static_cast<size_t>(k) >= n) return kCutShort;
    const unsigned char b = p[k];
    if (k == 1 ? (b < low || b > high) : !IsContinuation(b)) return 0;
    // Each continuation byte adds six bits: E2 82 AC goes 2h, 82h, 20ACh.
    value = (value << 6) | (b & 0x3Fu);
  }
  *character = value;
  return size;
}

// The UTF-8 form of `c` (below U+10000) into `out`; returns its length.
uint8_t Encode(char32_t c, char* out) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  out[0] = static_cast<char>(0xE0 | (c >> 12));
  out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[2] = static_cast<char>(0x80 | (c & 0x3F));
  return 3;
}

}  // namespace

Utf8Encoder::Utf8Encoder(const CodePage& page) : page_(page) {
  for (size_t i = 0; i < 128; ++i) {
    const char16_t c = page.upper[i];
    Sequence& s = upper_[i];
    if (c == 0) {
      std::memcpy(s.bytes, kReplacementCharacter.data(), 3);
      // Append tests for this 0 and then copies three bytes regardless of size.
      s.size = 0;  // marks the replacement
    } else {
      s.size = Encode(c, s.bytes);
    }
  }
}

size_t Utf8Encoder::Append(std::string_view bytes, std::string* out) const {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  size_t undefined = 0;
  size_t i = 0;
  while (i < n) {
    const size_t ascii_end = SkipAscii(p, i, n);
    out->append(bytes.data() + i, ascii_end - i);
    i = ascii_end;
    for (; i < n && p[i] >= 0x80; ++i) {
      const Sequence& s = upper_[p[i] - 0x80];
      if (s.size == 0) {
        ++undefined;
        out->append(s.bytes, 3);
      } else {
        out->append(s.bytes, s.size);
      }
    }
  }
  return undefined;
}

Utf8Decoder::Utf8Decoder(const CodePage& page) : page_(page), byte_of_{} {
  for (size_t i = 0; i < 128; ++i) {
    const char16_t c = page.upper[i];
    // Also skips undefined entries, which are 0. If two bytes map to one character, the higher
    // byte is kept.
    if (c >= 0x80 && c < kCodePageCharacterLimit)
      byte_of_[c] = static_cast<unsigned char>(0x80 + i);
  }
}

Utf8Decoder::Result Utf8Decoder::Convert(std::string_view text, std::string* out) const {
  out->clear();
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const size_t ascii_end = SkipAscii(p, i, n);
    out->append(text.data() + i, ascii_end - i);
    i = ascii_end;
    if (i == n) break;
    char32_t c = 0;
    const int size = Classify(p + i, n - i, &c);
    if (size <= 0) return {false, 0, i};
    // The limit test must come first, as it keeps the index inside the table. Stored bytes are 80h
    // or more, so 0 can mean absent.
    if (c >= kCodePageCharacterLimit || byte_of_[c] == 0) return {false, c, i};
    out->push_back(static_cast<char>(byte_of_[c]));
    i += static_cast<size_t>(size);
  }
  return {};
}

size_t Utf8SequenceAt(std::string_view text, char32_t* character) {
  if (text.empty()) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  if (p[0] < 0x80) {
    *character = p[0];
    return 1;
  }
  const int size = Classify(p, text.size(), character);
  return size > 0 ? static_cast<size_t>(size) : 0;
}

bool HoldsUtf8Sequence(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  // After a failure the search moves on one byte only, since a valid sequence may start right
  // there: in E9 C3 A9 the E9 fails, then C3 A9 matches.
  for (size_t i = SkipAscii(p, 0, n); i < n; i = SkipAscii(p, i + 1, n)) {
    char32_t c = 0;
    if (Classify(p + i, n - i, &c) > 0) return true;
  }
  return false;
}

bool Utf8Check::Feed(std::string_view piece) {
  if (!valid_) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(piece.data());
  const size_t n = piece.size();
  size_t i = 0;
  char32_t c = 0;
  if (pending_size_ != 0) {
    unsigned char joined[4];
    std::memcpy(joined, pending_, pending_size_);
    const size_t take = std::min(sizeof joined - pending_size_, n);
    std::memcpy(joined + pending_size_, p, take);
    const int size = Classify(joined, pending_size_ + take, &c);
    if (size == kCutShort) {
      // Four bytes are enough to decide any sequence, so a cut here means the whole piece was
      // taken and nothing is left to scan.
      std::memcpy(pending_ + pending_size_, p, take);
      pending_size_ += take;
      return true;
    }
    if (size == 0) return valid_ = false;
    // The kept bytes alone were incomplete, so size exceeds pending_size_. With E2 82 kept and AC
    // 41 fed, size is 3 and scanning resumes at index 1.
    i = static_cast<size_t>(size) - pending_size_;
    pending_size_ = 0;
    above_ascii_ = true;
  }
  for (;;) {
    i = SkipAscii(p, i, n);
    if (i == n) return true;
    const int size = Classify(p + i, n - i, &c);
    if (size == kCutShort) {
      // At most three bytes, as a fourth would have completed the sequence.
      pending_size_ = n - i;
      std::memcpy(pending_, p + i, pending_size_);
      return true;
    }
    if (size == 0) return valid_ = false;
    above_ascii_ = true;
    i += static_cast<size_t>(size);
  }
}

bool Utf8Check::Finish() {
  // Kept bytes still lack their continuation.
  if (pending_size_ != 0) valid_ = false;
  pending_size_ = 0;
  return valid_;
}

std::string CharacterName(char32_t character) {
  char text[16];
  // Pads to four digits but does not cut longer values: 41h gives U+0041, 1F600h gives U+1F600.
  const int size = std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(character));
  return std::string(text, static_cast<size_t>(size));
}

}  // namespace vox
